// Runs a long library call on a thread of its own while the calling (GUI) thread goes on handling
// its events, so windows repaint and resize while a file is processed.
#pragma once

#include <QEventLoop>
#include <functional>

// Runs `work` on the program's worker thread and returns when it has ended; meanwhile this thread
// handles the events that `flags` allow. An exception from `work` is rethrown here. Without an
// application object, or off its thread, `work` simply runs here.
void runWhileHandlingEvents(const std::function<void()>& work,
                            QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
