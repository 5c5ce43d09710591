// The tool's filter of the drawing stack's warnings: each kind written once,
// its repeats counted into one line at the end; other messages untouched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "configtool/app/RepeatedWarnings.h"

namespace {

const QString kContext = QStringLiteral("QRhiGles2: Failed to make context current. Expect bad things to happen.");

struct Case {
  const char* what;
  QtMsgType type;
  QStringList messages;
  int written;
};

// What the process writes to its standard error while body runs.
template <typename Body>
QString StandardError(Body body) {
  QTemporaryDir dir;
  const QString file = dir.filePath("stderr.txt");
  std::fflush(stderr);
  const int saved = dup(2);
  const int fd = open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 2);
  close(fd);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(RepeatedWarnings, EachDrawingWarningIsWrittenOnce) {
  QStringList surfaces;
  for (int i = 0; i < 40; ++i)
    surfaces << QStringLiteral("QOpenGLContext::makeCurrent() called with non-opengl surface 0x5640%1").arg(i, 8, 16, QChar('0'));
  const Case cases[] = {
      {"a frame's failure, 200 frames", QtWarningMsg, QStringList(200, kContext), 1},
      {"the same failure on 40 windows", QtWarningMsg, surfaces, 1},
      {"as a critical message", QtCriticalMsg, QStringList(5, kContext), 1},
      {"an information of the same text", QtInfoMsg, QStringList(3, kContext), 3},
      {"the program's own warning, repeated", QtWarningMsg, QStringList(3, QStringLiteral("flash: a.swf did not start within 10 s")), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRepeatedWarnings filter;
    int written = 0;
    for (const QString& m : c.messages)
      if (filter.Admit(c.type, m)) ++written;
    EXPECT_EQ(written, c.written);
    const int held = static_cast<int>(c.messages.size()) - c.written;
    if (held > 0) {
      ASSERT_EQ(filter.Summary().size(), 1);
      EXPECT_TRUE(filter.Summary().first().contains(QStringLiteral("came %1 times more").arg(held)))
          << filter.Summary().first().toStdString();
      EXPECT_TRUE(filter.Summary().first().contains(c.messages.first())) << filter.Summary().first().toStdString();
    } else {
      EXPECT_TRUE(filter.Summary().isEmpty());
    }
  }
  // Two kinds in one run: one line each, in the order they first came.
  TRepeatedWarnings both;
  for (int i = 0; i < 3; ++i) {
    both.Admit(QtWarningMsg, kContext);
    both.Admit(QtWarningMsg, surfaces[i]);
  }
  ASSERT_EQ(both.Summary().size(), 2);
  EXPECT_TRUE(both.Summary()[0].contains("QRhiGles2"));
  EXPECT_TRUE(both.Summary()[1].contains("QOpenGLContext"));
}

// Through the program's message output: one line while a window fails at
// every frame, one line for its repeats when the program ends, and other
// messages as they come.
TEST(RepeatedWarnings, TheProgramsOutputHasOneLineOfAFailureAtEveryFrame) {
  const QString out = StandardError([] {
    TRepeatedWarnings::TScope scope;
    {
      TRepeatedWarnings::TScope inner;  // an inner scope changes nothing
    }
    for (int frame = 0; frame < 200; ++frame) qWarning("%s", qPrintable(kContext));
    qWarning("flash: one");
    qWarning("flash: one");
  });
  EXPECT_EQ(out.count(kContext), 2) << out.toStdString();  // the line and the summary
  EXPECT_EQ(out.count("came 199 times more"), 1) << out.toStdString();
  EXPECT_EQ(out.count("flash: one"), 2) << out.toStdString();
  EXPECT_LT(out.indexOf("flash: one"), out.indexOf("came 199 times more")) << out.toStdString();
  // After the scope, messages go out as before.
  const QString after = StandardError([] {
    qWarning("%s", qPrintable(kContext));
    qWarning("%s", qPrintable(kContext));
  });
  EXPECT_EQ(after.count(kContext), 2) << after.toStdString();
}
