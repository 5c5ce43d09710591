#pragma once
// SIGTERM, SIGINT and SIGHUP end the event loop normally, so that a program
// stopped by the system or a service manager still releases what it holds.
namespace TerminationSignals {

// Call once after the application object exists.
void QuitEventLoopOnSignal();

}  // namespace TerminationSignals
