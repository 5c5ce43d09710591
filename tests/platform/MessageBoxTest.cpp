#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "TestHelpers.h"
#include "platform/MessageBox.h"

namespace {

TEST(MessageBox, NonInteractiveRunWritesToStandardError) {
  EnvGuard nonInteractive("ZN_NONINTERACTIVE", "1");
  ClearShownMessages();
  const QString first = QString::fromUtf8("데이터베이스에 연결할 수 없습니다.\r다시 시도하십시오.");
  testing::internal::CaptureStderr();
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
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen->found = true;
      seen->text = box->text();
      seen->title = box->windowTitle();
      seen->icon = box->icon();
      seen->buttons = box->buttons().size();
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
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, QString::fromUtf8("첫 줄\n둘째 줄"));
    EXPECT_EQ(seen.icon, c.boxIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.title, QGuiApplication::applicationDisplayName());
  }
  EXPECT_EQ(ShownMessages().size(), 3);
  EXPECT_EQ(ShownMessages().first(), QString::fromUtf8("첫 줄\r둘째 줄"));
}

}  // namespace
