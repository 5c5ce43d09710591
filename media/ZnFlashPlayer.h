#pragma once
// Plays ".swf" movies in the media area for the playlist bars. The web view
// behind it is made when the first movie is due and kept for the next ones;
// a panel that never plays Flash never starts a browser process.
//
// A movie that cannot play (missing file, no Flash support, unreadable
// movie, a crashed browser process) ends at once: Finished becomes true and
// StatusText says why, so the playlist goes on.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TZnFlashView;

class TZnFlashPlayer : public QObject {
  Q_OBJECT

 public:
  explicit TZnFlashPlayer(QObject* parent = nullptr);
  ~TZnFlashPlayer() override;

  // Starts the view early, when movies are due over host soon.
  void Prepare(QWidget* host);
  // Shows fileName over the whole of host and plays it once.
  void PlayMovie(QWidget* host, const QString& fileName);
  // keepPicture: the next item is a movie too; this one's last frame stays
  // until that one has drawn.
  void StopMovie(bool keepPicture = false);
  // Like StopMovie, but Started stays (the bar was put aside).
  void ReleaseMovie(bool keepPicture = false);
  void Resume();
  bool IsPlaying() const;
  // Started and no longer playing: the movie has ended by itself.
  bool Finished() const { return Started && !IsPlaying(); }
  void Refresh();

  bool Started = false;
  // The longest a movie plays (settings: [파일재생] 플래시 최대 재생 시간(초)).
  int MaxPlaySeconds = 600;
  QPointer<QWidget> Host;

  // The view, once made (tests).
  TZnFlashView* View() const { return view_; }

 signals:
  void StatusText(const QString& text);
  // The movie's first frame is on screen.
  void Shown();

 private:
  void EnsureView();
  TZnFlashView* view_ = nullptr;
};
