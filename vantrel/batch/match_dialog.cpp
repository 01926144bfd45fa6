#include "batch/match_dialog.h"

void showMatchDialog(MainWindow&) {}
