/*
 * Hands the arguments to runProgram and returns its exit code.
 */
#include "main_window/program.h"

int main(int argc, char** argv) { return vantrel::runProgram(argc, argv); }
