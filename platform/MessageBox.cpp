#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAtomicInt>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QMutex& ShownMutex() {
  static QMutex mutex;
  return mutex;
}

QStringList& Shown() {
  static QStringList shown;
  return shown;
}

// The programs' texts break lines with CR; on screen and on a terminal a
// line break is LF.
QString WithLineFeeds(const QString& text) {
  QString result = text;
  result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

QAtomicInt& TimeLimit() {
  static QAtomicInt seconds(0);
  return seconds;
}

void WriteStandardError(const QString& text) {
  const QByteArray line = text.toUtf8() + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  std::fflush(stderr);
}

// Counts the box's time down on its OK button and closes it with OK at 0.
void CloseWhenTimeIsUp(QMessageBox& box, int seconds) {
  QAbstractButton* ok = box.button(QMessageBox::Ok);
  const QString okText = ok ? ok->text() : QString();
  auto* countdown = new QTimer(&box);
  auto remaining = std::make_shared<int>(seconds);
  const auto showRemaining = [ok, okText, remaining] {
    if (ok) ok->setText(QStringLiteral("%1 (%2)").arg(okText).arg(*remaining));
  };
  showRemaining();
  QObject::connect(countdown, &QTimer::timeout, &box, [&box, countdown, remaining, showRemaining, seconds] {
    if (--*remaining > 0) {
      showRemaining();
      return;
    }
    countdown->stop();
    WriteStandardError(QStringLiteral("message box closed by itself after %1 s").arg(seconds));
    box.done(QMessageBox::Ok);
  });
  countdown->start(1000);
}

}  // namespace

void SetMessageBoxTimeLimit(int seconds) { TimeLimit().storeRelaxed(seconds > 0 ? seconds : 0); }

int MessageBoxTimeLimit() { return TimeLimit().loadRelaxed(); }

void RecordShownMessage(const QString& text) {
  QMutexLocker lock(&ShownMutex());
  Shown().append(text);
}

void ReportShownText(const QString& text) {
  RecordShownMessage(text);
  // The text always goes to standard error too: an unattended PC's log shows
  // what its screen said.
  WriteStandardError(WithLineFeeds(text));
}

bool IsInteractive() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         qEnvironmentVariable("ZN_NONINTERACTIVE") != QLatin1String("1");
}

void ShowMessageBox(const QString& text, TMsgIcon icon) {
  ReportShownText(text);
  if (!IsInteractive()) return;

  QMessageBox::Icon boxIcon = QMessageBox::Critical;
  switch (icon) {
    case TMsgIcon::Error: boxIcon = QMessageBox::Critical; break;
    case TMsgIcon::Information: boxIcon = QMessageBox::Information; break;
    case TMsgIcon::Warning: boxIcon = QMessageBox::Warning; break;
  }
  QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty()) title = QCoreApplication::applicationName();
  QMessageBox box(boxIcon, title, WithLineFeeds(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // An unattended program must not wait for ever: the box closes by itself.
  if (const int seconds = MessageBoxTimeLimit(); seconds > 0) CloseWhenTimeIsUp(box, seconds);
  box.exec();
}

QStringList ShownMessages() {
  QMutexLocker lock(&ShownMutex());
  return Shown();
}

void ClearShownMessages() {
  QMutexLocker lock(&ShownMutex());
  Shown().clear();
}
