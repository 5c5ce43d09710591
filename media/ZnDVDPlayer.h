#pragma once
// Plays a DVD in the media area: the disc in the drive (Device, e.g.
// "/dev/dvd") or a DVD folder (the folder that holds VIDEO_TS), through
// GStreamer's rsndvdbin. The DVD bar opens it once and drives it with
// Command: play, stop, pause, chapters, fast play with a speed ladder, the
// disc's menus by the remote-like buttons or the mouse on the picture, and
// cycling of subtitle and audio streams with a status text.
//
// What GStreamer's DVD source cannot do, and what is done instead:
//  - playing faster or backwards: the steps of the ladder keep their status
//    texts ("2배속", "2배뒤로" ...) but the disc plays at normal speed;
//  - choosing a subtitle stream at once: the choice (and "off", which leaves
//    only the forced subpictures such as menu buttons) applies when the disc
//    next announces its subpicture stream, at the next chapter or cell;
//  - closed captions (Line 21): there is no decoder, SetCaptions does nothing.
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "media/ZnMediaPlayer.h"

typedef struct _GstElement GstElement;
typedef struct _GstEvent GstEvent;

// The kinds of Command.
enum TZnDvdCommand : int {
  dcPlay = 0,  // Arg < 0: resume forward at normal speed; Arg >= 1: that chapter of title 1
  dcStop = 1,
  dcPauseResume = 2,
  dcMenuLeft = 3,
  dcMenuRight = 4,
  dcMenuUp = 5,
  dcMenuDown = 6,
  dcMenuActivate = 7,
  dcPrevChapter = 8,
  dcNextChapter = 9,
  dcFaster = 10,
  dcFasterBackward = 11,
  dcRootMenu = 12,
  dcTitleMenu = 13,
  dcSubtitle = 14,
  dcAudio = 15,
};

// Error codes of the DVD error box (the values of the platform's DVD graph).
enum : std::uint32_t {
  kDvdRenderFail = 0x8004027A,    // VFW_E_DVD_RENDERFAIL
  kDvdDecNotEnough = 0x8004027B,  // VFW_E_DVD_DECNOTENOUGH
  kDvdInvalidArg = 0x80070057,    // E_INVALIDARG
  kDvdSFalse = 1,                 // S_FALSE
};

class TZnDVDPlayer : public TZnMediaPlayer {
  Q_OBJECT

 public:
  explicit TZnDVDPlayer(QObject* parent = nullptr);
  ~TZnDVDPlayer() override;

  // Builds the pipeline for Device and takes it to paused (State 2, ready for
  // the play command). A device or folder that cannot be read shows the DVD
  // error box, keeps nothing and returns false (State 0).
  bool Open(QWidget* videoOwner) override;
  // Tears the pipeline down, clears the status text; State 0.
  void Close() override;

  // Kind 0..15 (TZnDvdCommand). Play opens first when closed and an owner is
  // known; everything else needs an open player.
  void Command(int kind, int arg = -1);
  // The speed ladder: the next rate, with its status text ("2배속" ...,
  // "1배뒤로" ...).
  double FasterForwardRate();
  double FasterBackwardRate();
  void SetCaptions(bool on);
  // off -> stream 1 -> ... -> last -> off; SubtitleText: "없음" when off,
  // else the stream's language.
  void CycleSubtitle();
  QString SubtitleText() const;
  // Next audio stream (wrapping); AudioText: "<language>(<n>/<count>)".
  void CycleAudio();
  QString AudioText() const;

  // The mouse over the picture, in owner coordinates: moving highlights a
  // menu button under it, a click activates it.
  void MouseMove(const QPoint& at);
  void MouseClick(const QPoint& at);
  // The point of the stream's picture (its coded pixels) under a point of the
  // owner; invalid (-1, -1) outside the picture or without a stream.
  QPointF StreamPoint(const QPoint& at) const;

  // Chapter playing and chapters of the title (1-based); 0 when not known.
  int Chapter() const;
  int ChapterCount() const;
  // The audio stream playing (0-based) and how many there are; -1 / 0 when
  // not known yet.
  int AudioStream() const;
  int AudioCount() const;
  // The subtitle stream shown (0-based), -1 when off.
  int SubtitleStream() const { return subtitle_; }
  int SubtitleCount() const;
  // The ladder's rate (the disc itself plays at normal speed).
  double PlayRate() const { return rate_; }

  // The box's text for an error code: the common head and the code's detail.
  static QString DvdErrorText(std::uint32_t code);
  // The DVD error box ("DVD 읽기 오류") for code.
  static void ShowDvdError(std::uint32_t code);
  static const QString& DvdErrorCaption();

  // The drive or DVD folder to play.
  QString Device = QStringLiteral("/dev/dvd");
  // Index into the speed table; 5 is normal forward.
  std::uint8_t SpeedIndex = 5;

  // What the streaming thread learns of the disc's streams.
  struct TStreams;

 protected:
  // The picture's display size (the coded size with its pixel shape).
  QSize NativeVideoSize() const override;

 private:
  bool BuildPipeline();
  // The coded size of the picture; invalid before the first frame.
  QSize CodedVideoSize() const;
  // Hands a navigation event to the DVD source; takes the event.
  bool SendNavigation(GstEvent* event);
  bool SeekDvd(const char* format, std::int64_t value);
  void PlayChapter(int chapter);
  // The picture moves at rate (forward); sinks scale their clock.
  void ApplyRate(double rate);
  void Status(const QString& text);

  GstElement* source_ = nullptr;  // rsndvdbin's DVD source (a reference)
  std::shared_ptr<TStreams> streams_;
  int subtitle_ = -1;
  double rate_ = 1;
};
