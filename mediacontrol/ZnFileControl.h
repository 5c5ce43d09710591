#pragma once
// The control bar of file mode: plays the settings' playlist (videos, sounds,
// pictures and Flash movies) one item after the other, repeats it when asked, shows a
// picture for its display time, and answers the keyboard. An item that is
// missing or cannot be played is logged, shown in the status and skipped;
// after a whole pass with nothing playable the bar stops and says so once.
#include <QString>
#include <QStringList>
#include <QSet>
#include <QTimer>

#include "mediacontrol/ZnMediaControl.h"

class TZnFilePlayer;
class TZnFlashPlayer;
class TZnImageButton;

class TZnFileControl : public TZnMediaControl {
  Q_OBJECT

 public:
  explicit TZnFileControl(QWidget* parent = nullptr);
  ~TZnFileControl() override;

  void CreatePlayers() override;
  void DestroyPlayers() override;
  void AssignConfig(TZnConfig* config) override;
  void KeyPressed(int key, Qt::KeyboardModifiers modifiers) override;
  void PlayerStatus(const QString& text) override;

  // The playlist item at FileIndex.
  void PlayCurrent();
  // Stops the item on screen; when next is a Flash movie, its picture stays
  // until the movie has drawn over it.
  void StopCurrent(const QString& next = QString());
  void PlayPrevious();
  // The next item; after the last one the first again only with RepeatPlay.
  void PlayNext();
  void PlayFromStart();
  // One file outside the playlist; it does not advance when it ends.
  void PlaySingle(const QString& path);
  void PlayFile(const QString& path);
  void ToggleRepeat();
  // Opens the playlist editor; a confirmed edit starts the list at its first item.
  void EditPlaylist();
  void TogglePause();
  // Five seconds back or forward in the running video.
  void BtnFileLeftClick();
  void BtnFileRightclick();

  bool RepeatPlay = false;
  TZnFilePlayer* FilePlayer = nullptr;
  TZnFlashPlayer* FlashPlayer = nullptr;
  int FileIndex = 0;
  QTimer TickTimer;
  int ElapsedMs = 0;
  bool SingleFile = false;
  QString CurrentFile;
  TZnImageButton* PlayButton = nullptr;
  TZnImageButton* StopButton = nullptr;
  TZnImageButton* PrevButton = nullptr;
  TZnImageButton* NextButton = nullptr;
  TZnImageButton* EditButton = nullptr;
  TZnImageButton* RepeatButton = nullptr;

 signals:
  // The name of the item playing; empty when playback ended.
  void TitleChanged(const QString& title);
  void RepeatChanged(bool repeat);
  // What went wrong with the item (or empty when an item plays).
  void StatusChanged(const QString& text);

 protected:
  // The list this bar plays (the settings' playlist here).
  virtual QStringList* Playlist() const;
  // The option that keeps this bar's volume.
  virtual QString VolumeOption() const;
  // The title shown while item plays (its file name here).
  virtual QString TitleOf(const QString& item) const;
  // Whether a list without repeat starts again at its end (the content
  // bar's channel after a pass that had to skip items).
  virtual bool RestartsAtEnd() { return false; }
  int skippedThisPass_ = 0;  // items of the current pass that did not play

 private:
  // Plays path (already substituted) with the player its kind needs;
  // whether it started (a Flash movie that cannot play ends at the next tick).
  bool Start(const QString& path);
  // The item could not be played: the next one, soon, unless a whole pass failed.
  void SkipFailed();
  // Says why path is no file a player can open (missing, a folder, a FIFO).
  void ReportUnplayable(const QString& path);
  void FileOpened(const QString& name, double duration);
  void PlaybackEvent(int code);
  void Tick();

  int failedInRow_ = 0;        // playlist items in a row that did not play
  bool reportedNothing_ = false;
  quint64 advance_ = 0;        // a deferred skip runs only while this is unchanged
  QSet<QString> reportedItems_;  // items whose fault has been logged
};
