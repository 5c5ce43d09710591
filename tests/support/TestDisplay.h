#pragma once
// An X server of the test's own (Xvfb on a display number it picks itself),
// for end-to-end runs of the real programs and screenshots.
#include <memory>

#include <QProcess>
#include <QString>

class TestDisplay {
 public:
  TestDisplay(int width = 1920, int height = 1080);
  ~TestDisplay();
  bool Available() const { return !display_.isEmpty(); }
  const QString& Display() const { return display_; }  // ":N"

 private:
  QProcess xvfb_;
  QString display_;
};

// For a test program whose tests draw on an X server: an X server of its own
// (not when it only lists its tests), which the program then uses through
// the xcb platform; null or unavailable when none could start.
std::unique_ptr<TestDisplay> UseOwnDisplay(int argc, char** argv, int width, int height);

#define REQUIRE_TEST_DISPLAY(display)                                             \
  do {                                                                             \
    if (!(display).Available()) GTEST_SKIP() << "no Xvfb: install it (scripts/setup)"; \
  } while (0)
