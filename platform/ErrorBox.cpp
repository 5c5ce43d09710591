/*
 * Keeps at most one open error box per operation name in a process-wide map. Failed opens a box or
 * counts a repeat, and an entry leaves the map through Close (success, timeout, CloseAll) or
 * through the box's OK button. When a timer or window fires, its handler looks the entry up again
 * by operation name, and does nothing if it finds no entry or finds another window.
 */
#include "platform/ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <map>

#include "platform/MessageBox.h"

namespace {

struct TBox {
  QString Text;
  int Repeats = 0;
  QPointer<QMessageBox> Window;  // null without a GUI
  QTimer* AutoClose = nullptr;  // freed later: it may be the one firing
  // Taken from counter, so Open can list boxes oldest first even though the map is sorted by name.
  qint64 Order = 0;
};

struct TState {
  std::map<QString, TBox> open;
  int autoCloseMs = 60000;
  qint64 counter = 0;
};

TState& State() {
  static TState state;
  return state;
}

void Line(const QString& text) {
  QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  if (program.isEmpty()) program = QStringLiteral("error");
  QString line = program + QStringLiteral(": ") + text;
  // Line breaks become spaces so each message stays on one line of standard error.
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

void Close(const QString& operation, const char* why) {
  TState& s = State();
  const auto it = s.open.find(operation);
  if (it == s.open.end()) return;
  TBox box = std::move(it->second);
  // The entry is erased before the window closes, so the window's finished handler finds nothing
  // and does not free the timer a second time.
  s.open.erase(it);
  if (box.AutoClose) box.AutoClose->deleteLater();
  // With WA_DeleteOnClose the QPointer becomes null once the window is gone, and this skips it.
  if (box.Window) box.Window->close();
  Line(QStringLiteral("error resolved (%1, %2 repeats): %3").arg(QLatin1String(why)).arg(box.Repeats).arg(operation));
}

}  // namespace

namespace ErrorBoxes {

void Failed(const QString& operation, const QString& text) {
  TState& s = State();
  if (const auto it = s.open.find(operation); it != s.open.end()) {
    ++it->second.Repeats;
    return;
  }
  TBox& box = s.open[operation];
  box.Text = text;
  box.Order = ++s.counter;
  RecordShownMessage(text);
  Line(QStringLiteral("error: ") + text);
  // A QTimer needs the application object; without one the box never times out and closes only
  // through Succeeded or CloseAll.
  if (QCoreApplication::instance()) {
    box.AutoClose = new QTimer;
    box.AutoClose->setSingleShot(true);
    QObject::connect(box.AutoClose, &QTimer::timeout, [operation] { Close(operation, "timed out"); });
    box.AutoClose->start(s.autoCloseMs);
  }
  if (!IsInteractive()) return;
  QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty()) title = QCoreApplication::applicationName();
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  auto* window = new QMessageBox(QMessageBox::Critical, title, shown, QMessageBox::Ok);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::NonModal);
  window->setWindowFlag(Qt::WindowStaysOnTopHint);
  // OK closes the box; the operation's next error may then open a new one.
  QObject::connect(window, &QMessageBox::finished, [operation, window] {
    TState& st = State();
    const auto it = st.open.find(operation);
    // A box that was closed and then replaced by a newer box of the same operation must not remove
    // the newer entry.
    if (it == st.open.end() || it->second.Window != window) return;
    if (it->second.AutoClose) it->second.AutoClose->deleteLater();
    st.open.erase(it);
  });
  box.Window = window;
  window->show();
}

void Succeeded(const QString& operation) {
  if (State().open.empty()) return;
  Close(operation, "succeeded");
}

QStringList Open() {
  std::map<qint64, QString> ordered;
  for (const auto& [operation, box] : State().open) ordered[box.Order] = operation;
  QStringList result;
  for (const auto& [order, operation] : ordered) result << operation;
  return result;
}

void SetAutoCloseMs(int ms) { State().autoCloseMs = ms; }

// Close erases the entry it closes, so each pass takes the map's first entry again until none is
// left.
void CloseAll() {
  while (!State().open.empty()) Close(State().open.begin()->first, "closing");
}

}  // namespace ErrorBoxes
