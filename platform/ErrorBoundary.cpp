/*
 * Sends exceptions to one replaceable handler. RunGuarded, RunLogged and TZnApplication::notify
 * catch what escapes, and the default handler turns it into an error box keyed by the operation.
 * The handler lives in a function-local static, so it exists before anything is installed.
 */
#include "platform/ErrorBoundary.h"

#include <QEvent>
#include <stdexcept>
#include <utility>

#include "platform/ErrorBox.h"

namespace {

void DefaultExceptionHandler(const std::exception& e, const QString& operation) {
  const QString text = QString::fromUtf8(e.what());
  // Without an operation, the error text itself becomes the box's key. Differing unknown errors
  // then open separate boxes, while a repeat of the same text is only counted.
  ErrorBoxes::Failed(operation.isEmpty() ? text : operation, text);
}

TExceptionHandler& InstalledHandler() {
  static TExceptionHandler handler = DefaultExceptionHandler;
  return handler;
}

}  // namespace

TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler) {
  TExceptionHandler previous = std::move(InstalledHandler());
  // An empty std::function throws when called, so it is replaced by the default handler.
  InstalledHandler() = handler ? std::move(handler) : TExceptionHandler(DefaultExceptionHandler);
  return previous;
}

void HandleApplicationException(const std::exception& e, const QString& operation) {
  // A copy, so that a handler may install another one while it runs.
  const TExceptionHandler handler = InstalledHandler();
  try {
    handler(e, operation);
  } catch (...) {
    // The handler is the last stop: nothing may leave it.
  }
}

void RunLogged(const char* what, const std::function<void()>& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    qWarning("%s: %s", what, e.what());
  } catch (...) {
    qWarning("%s: unknown error", what);
  }
}

void ReportOperationSucceeded(const QString& operation) { ErrorBoxes::Succeeded(operation); }

TZnApplication::TZnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TZnApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    HandleApplicationException(e, QStringLiteral("%1 (event %2)")
                                      .arg(QLatin1String(receiver ? receiver->metaObject()->className() : "?"))
                                      .arg(static_cast<int>(event->type())));
  } catch (...) {
    HandleApplicationException(std::runtime_error("unknown error in an event handler"));
  }
  // This is reached only after an exception, and the event counts as not handled.
  return false;
}
