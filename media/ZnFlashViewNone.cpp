// Built without Qt WebEngine: no Flash movie plays; each one ends at once
// with a status text.
#include "media/FlashSite.h"
#include "media/ZnFlashView.h"

#include <QCoreApplication>

// Gives TZnFlashView bodies that play nothing. Available reports no player and returns false, Play
// copies that reason into error_ and fails, and every other member does nothing or returns null,
// zero or false.
TZnFlashView::TZnFlashView(QObject* parent) : QObject(parent) {}
TZnFlashView::~TZnFlashView() = default;
void TZnFlashView::RegisterScheme() {}
// Unlike the playing build, ZN_RUFFLE_DIR is not read here; it is always the program folder's
// ruffle.
QString TZnFlashView::RuffleFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle"); }
bool TZnFlashView::Available(QString* reason) {
  if (reason) *reason = QStringLiteral("이 프로그램은 Flash 재생기 없이 만들어졌습니다");
  return false;
}
bool TZnFlashView::Play(QWidget*, const QString&) {
  // Filling error_ here lets the caller's Error() give the reason for the failure.
  Available(&error_);
  return false;
}
void TZnFlashView::Stop() {}
void TZnFlashView::Resume() {}
void TZnFlashView::Refresh() {}
// Never ended by itself: a caller relying on Ended alone would wait forever.
bool TZnFlashView::Ended() const { return false; }
qint64 TZnFlashView::RenderProcessId() const { return 0; }
QWebEnginePage* TZnFlashView::Page() const { return nullptr; }
QWidget* TZnFlashView::Surface() const { return nullptr; }
void TZnFlashView::EnsureView(QWidget*) {}
void TZnFlashView::Fit() {}
void TZnFlashView::Start() {}
void TZnFlashView::PageMessage(const QString&) {}
void TZnFlashView::Fail(const QString&) {}
void TZnFlashView::ProcessGone(int, int) {}
bool TZnFlashView::eventFilter(QObject* watched, QEvent* event) { return QObject::eventFilter(watched, event); }
void TZnFlashView::SetMaxPlaySeconds(int) {}
