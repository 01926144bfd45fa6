#include "batch/results_window.h"

void showResultsWindow(MainWindow&) {}
