/*
 * Asks a yes/no question. Every question is first recorded and echoed to stderr. It is then
 * answered by an installed answerer if one is set, by the ZN_CONFIRM variable when there is no
 * QApplication or ZN_NONINTERACTIVE is 1, and otherwise by a modal message box.
 */
#include "configtool/ToolMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/MessageBox.h"

namespace {
std::function<bool(const QString&)>& Answerer() {
  // One answerer is shared by all callers. It stays empty until SetConfirmationAnswerer is called,
  // and setting an empty function brings back the later ways of answering.
  static std::function<bool(const QString&)> answerer;
  return answerer;
}
}  // namespace

void SetConfirmationAnswerer(std::function<bool(const QString& text)> answerer) { Answerer() = std::move(answerer); }

bool AskConfirmation(const QString& text) {
  RecordShownMessage(text);
  QString shown = text;
  // Each \r becomes \n for the stderr echo and the box only; the answerer still receives the
  // original text.
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QByteArray line = shown.toUtf8() + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  std::fflush(stderr);
  if (Answerer()) return Answerer()(text);
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || qEnvironmentVariable("ZN_NONINTERACTIVE") == QLatin1String("1"))
    return qEnvironmentVariable("ZN_CONFIRM").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
  QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty()) title = QCoreApplication::applicationName();
  QMessageBox box(QMessageBox::Question, title, shown, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  // No is the default button, so pressing Enter answers no.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
