#include "media/ZnFlashPlayer.h"

#include <QFileInfo>
#include <QWidget>

#include "media/ZnFlashView.h"

TZnFlashPlayer::TZnFlashPlayer(QObject* parent) : QObject(parent) {}

TZnFlashPlayer::~TZnFlashPlayer() = default;

void TZnFlashPlayer::RegisterScheme() { TZnFlashView::RegisterScheme(); }

void TZnFlashPlayer::PlayMovie(QWidget* host, const QString& fileName) {
  Host = host;
  if (!view_) {
    view_ = new TZnFlashView(this);
    connect(view_, &TZnFlashView::Failed, this, &TZnFlashPlayer::StatusText);
    connect(view_, &TZnFlashView::Started, this, [this] { emit StatusText(QString()); });
  }
  Started = true;
  view_->SetMaxPlaySeconds(MaxPlaySeconds);
  if (!view_->Play(host, fileName)) {
    // A missing movie is the playlist's to report.
    if (QFileInfo::exists(fileName)) qWarning("flash: %s", qPrintable(view_->Error()));
    emit StatusText(view_->Error());
  }
}

void TZnFlashPlayer::StopMovie() {
  ReleaseMovie();
  Started = false;
}

void TZnFlashPlayer::ReleaseMovie() {
  if (view_) view_->Stop();
}

void TZnFlashPlayer::Resume() {
  if (view_) view_->Resume();
}

bool TZnFlashPlayer::IsPlaying() const { return view_ && view_->Loaded() && !view_->Ended(); }

void TZnFlashPlayer::Refresh() {
  if (view_) view_->Refresh();
}
