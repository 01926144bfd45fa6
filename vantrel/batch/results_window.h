// The results window: runs the Split or Join batch of the main window and shows its log.
#pragma once

class MainWindow;

// Runs the batch of the main window's current tab in a modal results window.
void showResultsWindow(MainWindow& owner);
