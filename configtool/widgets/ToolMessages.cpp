/*
 * Asks a yes/no question and records its text first. An installed answerer takes precedence; a
 * non-interactive run reads ZN_CONFIRM; otherwise a modal box opens with No as the default.
 */
#include "configtool/widgets/ToolMessages.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/MessageBox.h"

namespace {
std::function<bool(const QString&)>& Answerer() {
  static std::function<bool(const QString&)> answerer;
  return answerer;
}
}  // namespace

void SetConfirmationAnswerer(std::function<bool(const QString& text)> answerer) { Answerer() = std::move(answerer); }

bool AskConfirmation(const QString& text) {
  ReportShownText(text);
  if (Answerer()) return Answerer()(text);
  // Only "yes", in any letter case, confirms; unset or any other value answers no.
  if (!IsInteractive())
    return qEnvironmentVariable("ZN_CONFIRM").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
  QString shown = text;
  // CRLF pairs are turned into one newline before lone CRs are replaced, so a pair never yields
  // two line breaks.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty()) title = QCoreApplication::applicationName();
  QMessageBox box(QMessageBox::Question, title, shown, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
