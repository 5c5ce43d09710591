// ZnFlashHost: the panel's Flash view in a process of its own (see
// ZnFlashHost.h). Started by the panel with its commands on standard input;
// ends when the panel closes that input, or when the page's process dies.
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <unistd.h>

#include "flashhost/ZnFlashHost.h"

namespace {

// No exception leaves an event handler: one line, and the view goes on.
class THostApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "flash host: %s\n", e.what());
    } catch (...) {
      std::fputs("flash host: unknown error\n", stderr);
    }
    return false;
  }
};

QString Argument(const QStringList& arguments, const QString& name) {
  const qsizetype at = arguments.indexOf(name);
  return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

}  // namespace

int main(int argc, char** argv) {
  // A panel killed outright takes its view along.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  TZnFlashHost::RegisterScheme();
  // The view is put on screen by Qt Quick's software renderer, with the
  // browser's software output: no OpenGL in this process either.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  THostApplication app(argc, argv);
  // The web engine's description of its graphics set-up, twenty lines at
  // every start, stays out of the panel's log.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  QApplication::setQuitOnLastWindowClosed(false);
  const QString ruffle = Argument(QApplication::arguments(), QStringLiteral("--ruffle"));
  if (ruffle.isEmpty()) {
    std::fputs("usage: ZnFlashHost --ruffle <Ruffle's folder>  (commands on standard input)\n", stderr);
    return 2;
  }
  TZnFlashHost host(ruffle);
  QObject::connect(&host, &TZnFlashHost::Say, [](const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
  });
  QObject::connect(&host, &TZnFlashHost::Gone, [](int code) {
    std::fprintf(stderr, "flash host: the page's process ended (%d)\n", code);
    QApplication::exit(3);
  });
  // Commands arrive whole lines at a time; a closed input ends the program.
  QByteArray pending;
  QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t n = ::read(fileno(stdin), buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      QApplication::quit();
      return;
    }
    pending.append(buffer, n);
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      const QString line = QString::fromUtf8(pending.left(end)).trimmed();
      pending.remove(0, end + 1);
      host.Command(line);
    }
  });
  return QApplication::exec();
}
