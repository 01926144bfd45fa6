// The About box: shown at every start and by Help > About.
#pragma once

class QWidget;

// Shows the modal About box over `parent` and returns when the user closes it.
void showAboutBox(QWidget* parent);
