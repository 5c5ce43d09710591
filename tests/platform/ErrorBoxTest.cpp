// Errors leaving event handlers end in the application object; the error
// boxes of an unattended screen never block and close themselves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <vector>

#include "TestHelpers.h"
#include "platform/ErrorBoundary.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBox.h"

namespace {

struct Caught {
  QString what, operation;
};

// Records what reaches the application's handler during one test.
class HandlerScope {
 public:
  HandlerScope()
      : previous_(SetApplicationExceptionHandler([this](const std::exception& e, const QString& operation) {
          caught.push_back({QString::fromUtf8(e.what()), operation});
        })) {}
  ~HandlerScope() { SetApplicationExceptionHandler(previous_); }
  std::vector<Caught> caught;

 private:
  TExceptionHandler previous_;
};

class ThrowingPaint : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::red);
    if (++paints == 1) throw std::runtime_error("statement failed while painting");
  }
};

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

TEST(ErrorBoundary, ExceptionsLeavingAnyHandlerAreCaughtWhereQtDispatches) {
  ASSERT_NE(dynamic_cast<TZnApplication*>(QCoreApplication::instance()), nullptr);
  HandlerScope scope;

  // Paint: the first paint throws, the next one paints.
  ThrowingPaint widget;
  widget.resize(40, 30);
  widget.grab();
  ASSERT_EQ(scope.caught.size(), 1u);
  EXPECT_EQ(scope.caught[0].what, "statement failed while painting");
  EXPECT_TRUE(scope.caught[0].operation.startsWith("QWidget")) << scope.caught[0].operation.toStdString();
  EXPECT_EQ(widget.grab().toImage().pixelColor(5, 5), QColor(Qt::red));

  // A timer's slot, a queued call and a custom event.
  QTimer::singleShot(0, [] { throw std::runtime_error("timer"); });
  QMetaObject::invokeMethod(&widget, [] { throw std::logic_error("queued"); }, Qt::QueuedConnection);
  QMetaObject::invokeMethod(&widget, [] { throw 42; }, Qt::QueuedConnection);
  ASSERT_TRUE(WaitFor([&] { return scope.caught.size() == 4; }));
  EXPECT_EQ(scope.caught[1].what, "timer");
  EXPECT_EQ(scope.caught[2].what, "queued");
  EXPECT_FALSE(scope.caught[3].what.isEmpty());
  // And the loop goes on.
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_TRUE(WaitFor([&] { return ran; }));
}

TEST(ErrorBoundary, RunGuardedReportsFailureAndSuccessOfItsOperation) {
  EnvGuard nonInteractive("ZN_NONINTERACTIVE", "1");
  ErrorBoxes::CloseAll();
  testing::internal::CaptureStderr();
  RunGuarded("waiting lists", [] { throw std::runtime_error("server gone"); });
  EXPECT_EQ(ErrorBoxes::Open(), QStringList{"waiting lists"});
  RunGuarded("waiting lists", [] {});
  EXPECT_TRUE(ErrorBoxes::Open().isEmpty());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error: server gone"), std::string::npos) << err;
  EXPECT_NE(err.find("error resolved (succeeded, 0 repeats): waiting lists"), std::string::npos) << err;
}

TEST(ErrorBoxes, OneBoxPerOperationThatNeitherBlocksNorStays) {
  EnvGuard interactive("ZN_NONINTERACTIVE");
  ErrorBoxes::CloseAll();
  ClearShownMessages();
  const auto boxes = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
    return n;
  };
  testing::internal::CaptureStderr();

  // Repeats of one operation's error open no second box; another operation's do.
  for (int i = 0; i < 5; ++i) ErrorBoxes::Failed("reload", "connection lost");
  ErrorBoxes::Failed("settings", "bad value");
  QCoreApplication::processEvents();
  EXPECT_EQ(ErrorBoxes::Open(), (QStringList{"reload", "settings"}));
  EXPECT_EQ(boxes(), 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // nothing waits on them
  EXPECT_EQ(ShownMessages(), (QStringList{"connection lost", "bad value"}));

  // Timers run while the boxes are open.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  EXPECT_TRUE(WaitFor([&] { return ticks >= 5; }));

  // Success closes its own box; the other closes itself after its time.
  ErrorBoxes::Succeeded("reload");
  EXPECT_EQ(ErrorBoxes::Open(), QStringList{"settings"});
  ErrorBoxes::SetAutoCloseMs(50);
  ErrorBoxes::Failed("notice", "x");
  EXPECT_TRUE(WaitFor([] { return !ErrorBoxes::Open().contains("notice"); }));
  ErrorBoxes::SetAutoCloseMs(60000);
  ErrorBoxes::CloseAll();
  EXPECT_TRUE(WaitFor([&] { return boxes() == 0; }));

  // OK closes a box; the next error of that operation opens a new one.
  ErrorBoxes::Failed("reload", "again");
  QCoreApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(WaitFor([] { return ErrorBoxes::Open().isEmpty(); }));
  ErrorBoxes::Failed("reload", "and again");
  EXPECT_EQ(ErrorBoxes::Open(), QStringList{"reload"});
  ErrorBoxes::CloseAll();

  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error resolved (succeeded, 4 repeats): reload"), std::string::npos) << err;
  EXPECT_NE(err.find("error resolved (timed out, 0 repeats): notice"), std::string::npos) << err;
}

}  // namespace
