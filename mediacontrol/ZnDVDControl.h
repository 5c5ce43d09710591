#pragma once
// The control bar of DVD mode: play, stop and chapter buttons, the DVD's
// keys, and the status texts of the player (speeds, subtitles, audio). The
// player opens the disc of the settings' DVD device when the mode starts.
#include <QLabel>

#include "mediacontrol/ZnMediaControl.h"

class TZnDVDPlayer;
class TZnImageButton;

class TZnDVDControl : public TZnMediaControl {
  Q_OBJECT

 public:
  explicit TZnDVDControl(QWidget* parent = nullptr);
  ~TZnDVDControl() override;

  void CreatePlayers() override;
  void DestroyPlayers() override;
  void PlayerStatus(const QString& text) override;
  void KeyPressed(int key, Qt::KeyboardModifiers modifiers) override;

  // The player's commands; nothing without a player.
  void Play() { Send(0); }
  void Stop() { Send(1); }
  void PauseResume() { Send(2); }
  void MenuLeft() { Send(3); }
  void MenuRight() { Send(4); }
  void MenuUp() { Send(5); }
  void MenuDown() { Send(6); }
  void MenuActivate() { Send(7); }
  void PrevChapter() { Send(8); }
  void NextChapter() { Send(9); }
  void FasterForward() { Send(10); }
  void FasterBackward() { Send(11); }
  void ShowRootMenu() { Send(12); }
  void ShowTitleMenu() { Send(13); }
  void NextSubtitle() { Send(14); }
  void NextAudio() { Send(15); }
  void PlayChapter(int chapter) { Send(0, chapter); }

  TZnDVDPlayer* DVDPlayer = nullptr;
  TZnImageButton* PlayButton = nullptr;
  TZnImageButton* StopButton = nullptr;
  TZnImageButton* PrevChapterButton = nullptr;
  TZnImageButton* NextChapterButton = nullptr;
  QLabel StatusLabel;

 signals:
  void TitleChanged(const QString& title);

 private:
  void Send(int kind, int arg = -1);
};
