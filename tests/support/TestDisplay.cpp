/*
 * Starts a private Xvfb that picks its own display number and reports it through a pipe, and stops
 * it on destruction. A test program can switch to it before its application object exists.
 */
#include "TestDisplay.h"

#include <cstring>

#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

TestDisplay::TestDisplay(int width, int height) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) return;
  // Xvfb writes the display number it chose to the descriptor given.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return;
  // In the child, the pipe's write end becomes descriptor 3, the one -displayfd names; the parent
  // closes its copy so the read below ends if Xvfb exits without writing.
  xvfb_.setChildProcessModifier([fd = pipeFds[1]] { ::dup2(fd, 3); });
  xvfb_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
  ::close(pipeFds[1]);
  if (!xvfb_.waitForStarted(10000)) {
    ::close(pipeFds[0]);
    return;
  }
  QByteArray number;
  char c;
  while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipeFds[0]);
  // Stays empty when Xvfb is missing, the pipe fails or nothing arrives, so Available() is false.
  if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
}

TestDisplay::~TestDisplay() {
  if (xvfb_.state() != QProcess::NotRunning) {
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) xvfb_.kill();
  }
}

std::unique_ptr<TestDisplay> UseOwnDisplay(int argc, char** argv, int width, int height) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return nullptr;
  auto display = std::make_unique<TestDisplay>(width, height);
  if (display->Available()) {
    qputenv("DISPLAY", display->Display().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  return display;
}
