#pragma once
// SIGTERM, SIGINT and SIGHUP end the program normally, so that a program
// stopped by the system or a service manager still releases what it holds and
// saves its state. The signal is taken on the GUI thread from whatever event
// loop runs, a message box's included: open modal boxes are closed first, then
// the program's own handler (or, without one, a quit of the event loop) runs.
#include <functional>

namespace TerminationSignals {

// Call once after the application object exists.
void QuitEventLoopOnSignal();
// The program's reaction to a signal; the default quits the event loop.
void SetHandler(std::function<void()> handler);
// A termination signal has arrived (set in the signal handler itself, so it
// holds even before any event loop has run).
bool Requested();

}  // namespace TerminationSignals
