// The whole program: the single-instance test, the main window, the event loop.
#pragma once

namespace vantrel {
int runProgram(int argc, char** argv);
}
