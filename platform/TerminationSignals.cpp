/*
 * Routes SIGTERM, SIGINT and SIGHUP from an async signal handler to the GUI thread through a
 * socket pair. The handler sets a flag and writes a byte to one end. A QSocketNotifier on the
 * other end wakes the event loop, which closes modal boxes and then runs the stored handler or
 * quits.
 */
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t requested = 0;

std::function<void()>& Handler() {
  static std::function<void()> handler;
  return handler;
}

// Only a flag store and a one-byte write happen here, both allowed inside a signal handler; a
// failed write is ignored.
void OnSignal(int) {
  requested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

// Closes the modal boxes that are open, innermost first, so that the code
// waiting on them returns.
void CloseModalWidgets() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  // If a box stays modal after close and hide, the loop stops after 100 rounds instead of
  // spinning.
  for (int guard = 0; guard < 100; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    modal->close();
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
}

}  // namespace

namespace TerminationSignals {

void QuitEventLoopOnSignal() {
  // A second call returns because the pair already exists; if socketpair fails, no signal handlers
  // are installed at all.
  if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  // The handler only writes a byte; the rest happens on the GUI thread.
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
    CloseModalWidgets();
    // Calling a copy keeps the running handler alive even if it calls SetHandler itself.
    if (const std::function<void()> handler = Handler())
      handler();
    else
      QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls that the signal interrupted resume instead of failing.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

void SetHandler(std::function<void()> handler) { Handler() = std::move(handler); }

bool Requested() { return requested != 0; }

}  // namespace TerminationSignals
