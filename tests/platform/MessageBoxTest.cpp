/*
 * Tests ShowMessageBox in its two modes. With ZN_NONINTERACTIVE set it prints each message to
 * standard error. Without it, it shows a modal QMessageBox, which a timer inspects and then
 * closes. Every shown message is also recorded exactly as given, read back by ShownMessages and
 * emptied by ClearShownMessages. A time limit set with SetMessageBoxTimeLimit makes the box close
 * itself while its OK button counts down.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QTimer>

#include "TestHelpers.h"
#include "platform/MessageBox.h"

namespace {

TEST(MessageBox, NonInteractiveRunWritesToStandardError) {
  EnvGuard nonInteractive("ZN_NONINTERACTIVE", "1");
  ClearShownMessages();
  const QString first = QString::fromUtf8("데이터베이스에 연결할 수 없습니다.\r다시 시도하십시오.");
  testing::internal::CaptureStderr();
  // Messages use CR as their line break. On standard error each CR becomes a newline, and each
  // message ends with one.
  ShowMessageBox(first);
  ShowMessageBox("second", TMsgIcon::Information);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(err,
            "데이터베이스에 연결할 수 없습니다.\n다시 시도하십시오.\n"
            "second\n");
  EXPECT_EQ(ShownMessages(), (QStringList{first, "second"}));  // kept as given, with CR
  ClearShownMessages();
  EXPECT_TRUE(ShownMessages().isEmpty());
}

TEST(MessageBox, GuiRunShowsAModalBoxWithOneOkButton) {
  // Unsetting ZN_NONINTERACTIVE selects the GUI path. On that path ShowMessageBox blocks until the
  // box is closed.
  EnvGuard interactive("ZN_NONINTERACTIVE");
  ClearShownMessages();

  struct Seen {
    bool found = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
  };
  // Looks at the box once it is shown, then presses its OK button.
  auto inspectAndClose = [](Seen* seen) {
    // The timer must be started before ShowMessageBox, because that call blocks. Ticks that come
    // before the box is active find no modal widget and return. After closing one box the timer
    // deletes itself.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen->found = true;
      seen->text = box->text();
      seen->title = box->windowTitle();
      seen->icon = box->icon();
      seen->buttons = box->buttons().size();
      // Clicking OK closes the box the way a user would. reject is a fallback so that the loop
      // never hangs.
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
      else box->reject();
      timer->deleteLater();
    });
    timer->start(10);
  };

  struct Case {
    TMsgIcon icon;
    QMessageBox::Icon boxIcon;
  } cases[] = {
      {TMsgIcon::Error, QMessageBox::Critical},
      {TMsgIcon::Information, QMessageBox::Information},
      {TMsgIcon::Warning, QMessageBox::Warning},
  };
  for (const auto& c : cases) {
    Seen seen;
    inspectAndClose(&seen);
    ShowMessageBox(QString::fromUtf8("첫 줄\r둘째 줄"), c.icon);
    // found stays false if no modal QMessageBox appeared before ShowMessageBox returned.
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, QString::fromUtf8("첫 줄\n둘째 줄"));
    EXPECT_EQ(seen.icon, c.boxIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.title, QGuiApplication::applicationDisplayName());
  }
  EXPECT_EQ(ShownMessages().size(), 3);
  EXPECT_EQ(ShownMessages().first(), QString::fromUtf8("첫 줄\r둘째 줄"));
}

// An unattended program's box closes by itself after the time limit, as OK
// would close it, counting down on its button; nobody presses anything.
TEST(MessageBox, BoxClosesByItselfAfterTheTimeLimit) {
  EnvGuard interactive("ZN_NONINTERACTIVE");
  struct Limit {
    Limit() { SetMessageBoxTimeLimit(2); }
    ~Limit() { SetMessageBoxTimeLimit(0); }
  } limit;
  EXPECT_EQ(MessageBoxTimeLimit(), 2);

  // Records the OK button's texts; after 20 s a box still open is a failure
  // and is closed, so that the test ends.
  QStringList buttonTexts;
  bool forced = false;
  QTimer watch;
  QElapsedTimer open;
  open.start();
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    const QString text = box->button(QMessageBox::Ok)->text();
    // The watch ticks every 20 ms but records only changes, so the countdown shows up as "OK (2)"
    // and then "OK (1)".
    if (buttonTexts.isEmpty() || buttonTexts.last() != text) buttonTexts << text;
    // 20000 ms is far beyond the 2 s limit. Reaching it means the box did not close on its own.
    if (open.elapsed() > 20000) {
      forced = true;
      box->reject();
    }
  });
  watch.start(20);
  testing::internal::CaptureStderr();
  ShowMessageBox(QString::fromUtf8("미르온 Media Contents를 업데이트 할 수 없습니다."));
  const std::string err = testing::internal::GetCapturedStderr();
  watch.stop();

  EXPECT_FALSE(forced) << "the box waited for OK";
  // The automatic close must be reported on standard error, naming the limit in seconds.
  EXPECT_NE(err.find("message box closed by itself after 2 s"), std::string::npos) << err;
  ASSERT_GE(buttonTexts.size(), 2) << buttonTexts.join(", ").toStdString();
  EXPECT_EQ(buttonTexts.first(), "OK (2)");
  EXPECT_EQ(buttonTexts.at(1), "OK (1)");

  // 0 (and less) waits for OK again.
  SetMessageBoxTimeLimit(-5);
  EXPECT_EQ(MessageBoxTimeLimit(), 0);
}

}  // namespace
