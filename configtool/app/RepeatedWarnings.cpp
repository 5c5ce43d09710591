#include "configtool/app/RepeatedWarnings.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// The warnings that come once a frame from the drawing stack.
bool IsDrawingWarning(const QString& text) {
  static const char* const prefixes[] = {"QRhi", "QOpenGL", "QQuickWidget", "QBackingStore"};
  for (const char* prefix : prefixes)
    if (text.startsWith(QLatin1String(prefix))) return true;
  return false;
}

// The text without the addresses that differ from window to window.
QString Kind(const QString& text) {
  static const QRegularExpression address(QStringLiteral("0x[0-9a-fA-F]+"));
  return QString(text).replace(address, QStringLiteral("0x?"));
}

TRepeatedWarnings* activeFilter = nullptr;
QtMessageHandler nextHandler = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (activeFilter && !activeFilter->Admit(type, text)) return;
  if (nextHandler) nextHandler(type, context, text);
}

}  // namespace

bool TRepeatedWarnings::Admit(QtMsgType type, const QString& text) {
  if ((type != QtWarningMsg && type != QtCriticalMsg) || !IsDrawingWarning(text)) return true;
  const QString kind = Kind(text);
  QMutexLocker lock(&mutex_);
  auto it = kinds_.find(kind);
  if (it == kinds_.end()) {
    kinds_.insert(kind, TKind{text, 0});
    order_ << kind;
    return true;
  }
  ++it->held;
  return false;
}

QStringList TRepeatedWarnings::Summary() const {
  QMutexLocker lock(&mutex_);
  QStringList lines;
  for (const QString& kind : order_) {
    const TKind& k = kinds_[kind];
    if (k.held > 0) lines << QStringLiteral("the warning \"%1\" came %2 times more").arg(k.first).arg(k.held);
  }
  return lines;
}

TRepeatedWarnings::TScope::TScope() {
  if (activeFilter) return;  // an outer scope filters already
  owner_ = true;
  activeFilter = new TRepeatedWarnings;
  nextHandler = qInstallMessageHandler(Filter);
}

TRepeatedWarnings::TScope::~TScope() {
  if (!owner_) return;
  const QStringList lines = activeFilter->Summary();
  qInstallMessageHandler(nextHandler);
  // Not freed: a message of another thread may still be in the filter.
  activeFilter = nullptr;
  for (const QString& line : lines) qWarning("KOVAConfig: %s", qPrintable(line));
}
