#pragma once
// Plays one local file in the media area: videos and sounds through
// playbin, pictures (".bmp", ".gif", ".jpg", ".jpeg", ".png") as a still
// frame decoded by Qt. The playlist bars set the file, give the Play
// command, and advance on the end of the stream (videos) or after the
// picture time (pictures, which never end by themselves).
#include <QImage>
#include <QSet>
#include <QString>
#include <memory>

#include "media/ZnMediaPlayer.h"

class QMovie;

// fcStopKeepingPicture: stops like fcStop, but the last frame or picture
// stays in the media area (a Flash movie is about to be drawn over it).
enum TZnFileCommand : int { fcPlay = 0, fcStop = 1, fcPauseResume = 2, fcStopKeepingPicture = 3 };

class TZnFilePlayer : public TZnMediaPlayer {
  Q_OBJECT

 public:
  explicit TZnFilePlayer(QObject* parent = nullptr);
  ~TZnFilePlayer() override;

  // Opened and stopped at the start (State 2); false, closed, when the file
  // is missing (silently) or cannot be played (logged, StatusText).
  bool Open(QWidget* videoOwner) override;
  void Close() override;
  void HandleGraphEvent(int code) override;

  void SetFileName(const QString& name) { FileName = name; }
  // Play opens the file again and runs it; stop closes; pause/resume
  // toggles between running and paused. Ignored while a command runs.
  void Command(int kind);
  void SetPosition(double hundredths);
  // A stopped player's frame kept by fcStopKeepingPicture is cleared to black.
  void ClearPicture();
  // In hundredths of a second; 0 when not known (and for pictures).
  double Duration() const;
  double Position() const;
  bool IsPicture() const { return picture_; }

  static bool IsPictureFile(const QString& name);

  QString FileName;
  QString LastFileName;  // the last file that got past the existence check
  bool Busy = false;

 signals:
  // By Open with the file and its duration in hundredths; by Close with
  // an empty name and 0.
  void FileOpened(const QString& name, double duration);

 protected:
  QSize NativeVideoSize() const override;

 private:
  bool RenderMediaFile(const QString& name);
  void Fail(const QString& name, const QString& reason);

  bool picture_ = false;
  bool keepPicture_ = false;  // Close leaves the media area's picture
  QImage still_;
  std::unique_ptr<QMovie> animation_;  // an animated GIF's frames
  QString attempted_;               // the file last handed to a pipeline
  QSet<QString> missingReported_;   // file|missing piece, said once
};
