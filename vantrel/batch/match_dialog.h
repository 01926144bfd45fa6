// The Match dialog: pairs the mono files of a folder and fills the Join lists.
#pragma once

class MainWindow;

// Shows the modal Match dialog; on Accept the Join lists of `owner` are replaced.
void showMatchDialog(MainWindow& owner);
