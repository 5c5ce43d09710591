#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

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

}  // namespace

void RecordShownMessage(const QString& text) {
  QMutexLocker lock(&ShownMutex());
  Shown().append(text);
}

void ReportShownText(const QString& text) {
  RecordShownMessage(text);
  // The text always goes to standard error too: an unattended PC's log shows
  // what its screen said.
  const QByteArray line = WithLineFeeds(text).toUtf8() + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  std::fflush(stderr);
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
