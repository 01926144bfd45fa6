#include "batch/about_box.h"

void showAboutBox(QWidget*) {}
