/*
 * Builds the Flash view on demand and relays its signals. EnsureView makes the view on the first
 * Prepare or PlayMovie and routes its Failed, Started and Shown signals to this player's
 * StatusText and Shown. Started marks a movie handed over; StopMovie clears it, but ReleaseMovie
 * keeps it.
 */
#include "media/ZnFlashPlayer.h"

#include <QFileInfo>
#include <QWidget>

#include "media/ZnFlashView.h"

TZnFlashPlayer::TZnFlashPlayer(QObject* parent) : QObject(parent) {}

TZnFlashPlayer::~TZnFlashPlayer() = default;

void TZnFlashPlayer::EnsureView() {
  if (view_) return;
  // The view is a child of this player, so Qt deletes it along with the player.
  view_ = new TZnFlashView(this);
  connect(view_, &TZnFlashView::Failed, this, &TZnFlashPlayer::StatusText);
  // A movie that starts clears any earlier failure text by sending an empty one.
  connect(view_, &TZnFlashView::Started, this, [this] { emit StatusText(QString()); });
  connect(view_, &TZnFlashView::Shown, this, &TZnFlashPlayer::Shown);
}

void TZnFlashPlayer::Prepare(QWidget* host) {
  EnsureView();
  view_->Prepare(host);
}

void TZnFlashPlayer::PlayMovie(QWidget* host, const QString& fileName) {
  Host = host;
  EnsureView();
  // Set before Play, so a Play that fails leaves Started true with nothing loaded, and Finished
  // turns true at once.
  Started = true;
  view_->SetMaxPlaySeconds(MaxPlaySeconds);
  if (!view_->Play(host, fileName)) {
    // A missing movie is the playlist's to report.
    if (QFileInfo::exists(fileName)) qWarning("flash: %s", qPrintable(view_->Error()));
    emit StatusText(view_->Error());
  }
}

void TZnFlashPlayer::StopMovie(bool keepPicture) {
  ReleaseMovie(keepPicture);
  Started = false;
}

void TZnFlashPlayer::ReleaseMovie(bool keepPicture) {
  if (view_) view_->Stop(keepPicture);
}

void TZnFlashPlayer::Resume() {
  if (view_) view_->Resume();
}

bool TZnFlashPlayer::IsPlaying() const { return view_ && view_->Loaded() && !view_->Ended(); }

void TZnFlashPlayer::Refresh() {
  if (view_) view_->Refresh();
}
