#pragma once
// Where errors that leave an event handler end. TZnApplication catches every
// exception that leaves a handler (paint, timer, socket, custom events,
// queued calls) where Qt dispatches the event, and passes it to the installed
// handler; the program goes on. Code that runs its own handlers (timers,
// guarded operations) passes what it catches the same way.
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

// The application's exception handler. operation names what failed ("waiting
// lists", or the receiver and event); empty when unknown. The default shows
// the error box of that operation (ErrorBoxes).
using TExceptionHandler = std::function<void(const std::exception& e, const QString& operation)>;
// Installs a handler (an empty one restores the default); returns the
// previous one.
TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler);
// Passes an exception to the installed handler; never throws.
void HandleApplicationException(const std::exception& e, const QString& operation = QString());
// An operation that failed before has succeeded: its error box closes.
void ReportOperationSucceeded(const QString& operation);

// Runs an operation; an exception leaving it goes to the handler, success
// closes the operation's error box.
template <typename F>
void RunGuarded(const QString& operation, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    HandleApplicationException(e, operation);
    return;
  } catch (...) {
    HandleApplicationException(std::runtime_error("unknown error"), operation);
    return;
  }
  ReportOperationSucceeded(operation);
}

// Runs a step that must not stop what follows it (shutdown, destructors): an
// exception leaving it is one line on standard error ("<what>: <error>"),
// never a box, and never leaves this call.
void RunLogged(const char* what, const std::function<void()>& body) noexcept;

class TZnApplication : public QApplication {
 public:
  TZnApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
