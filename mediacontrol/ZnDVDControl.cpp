/*
 * DVD mode's control bar: it places a status label and four image buttons whose callbacks call the
 * command wrappers, and maps keys to the same wrappers. CreatePlayers makes a single DVD player,
 * wires its status text and applies the stored volume. DestroyPlayers saves the volume and deletes
 * the player. Every command goes through Send, which drops it while no player exists.
 */
#include "mediacontrol/ZnDVDControl.h"

#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnDVDPlayer.h"
#include "mediacontrol/ZnImageButton.h"

// StatusLabel is a member parented to this bar. It stays hidden, while its text is also forwarded
// through TitleChanged.
TZnDVDControl::TZnDVDControl(QWidget* parent) : TZnMediaControl(parent), StatusLabel(this) {
  StatusLabel.setGeometry(13, 79, 180, 20);
  StatusLabel.setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  StatusLabel.setStyleSheet(QStringLiteral("color: white; background: transparent"));
  StatusLabel.hide();
  PlayButton = AddButton(10, 0, QStringLiteral("재생(Ctrl+P)"), QString(), [this] { Play(); }, false, 3010, 3004, 41, 41);
  StopButton = AddButton(58, 0, QStringLiteral("정지(Ctrl+S)"), QString(), [this] { Stop(); }, false, 3011, 3005, 41, 41);
  PrevChapterButton = AddButton(10, 45, QStringLiteral("이전 챕터로 이동(Ctrl+B)"), QString(), [this] { PrevChapter(); },
                                false, 3012, 3006, 41, 41);
  NextChapterButton = AddButton(58, 45, QStringLiteral("다음 챕터로 이동(Ctrl+F)"), QString(), [this] { NextChapter(); },
                                false, 3013, 3007, 41, 41);
  SetJPEGImage(4015);
}

TZnDVDControl::~TZnDVDControl() { DestroyPlayers(); }

void TZnDVDControl::CreatePlayers() {
  // A second call keeps the existing player.
  if (DVDPlayer) return;
  DVDPlayer = new TZnDVDPlayer(this);
  DVDPlayer->SetConfig(Config);
  // An empty DvdDevice setting leaves the player's own Device unchanged.
  if (Config && !Config->DvdDevice.isEmpty()) DVDPlayer->Device = Config->DvdDevice;
  connect(DVDPlayer, &TZnMediaPlayer::StatusText, this, &TZnDVDControl::PlayerStatus);
  // Player is the base class's pointer to the same object, set before the volume is applied.
  Player = DVDPlayer;
  // Without settings, the volume starts at 0.
  SetVolumeLevel(Config ? Config->Data().GetPanelOptionNumberOr(QStringLiteral("DVDVOLUME"), 0) : 0);
}

void TZnDVDControl::DestroyPlayers() {
  if (!DVDPlayer) return;
  // The volume is saved while the player still exists.
  SaveVolume(QStringLiteral("DVDVOLUME"));
  delete DVDPlayer;
  DVDPlayer = nullptr;
  // Both pointers are cleared so a later CreatePlayers builds a new player.
  Player = nullptr;
}

void TZnDVDControl::PlayerStatus(const QString& text) {
  StatusLabel.setText(text);
  emit TitleChanged(text);
}

void TZnDVDControl::Send(int kind, int arg) {
  if (DVDPlayer) DVDPlayer->Command(kind, arg);
}

void TZnDVDControl::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
  if (!DVDPlayer) return;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: MenuActivate(); break;
    case Qt::Key_Space: PauseResume(); break;
    case Qt::Key_Left: MenuLeft(); break;
    case Qt::Key_Up: MenuUp(); break;
    case Qt::Key_Right: MenuRight(); break;
    case Qt::Key_Down: MenuDown(); break;
    case Qt::Key_B:
      // Ctrl+Shift+B and Ctrl+Shift+F change speed, plain Ctrl moves by chapter, and without Ctrl
      // the key does nothing.
      if (ctrl) shift ? FasterBackward() : PrevChapter();
      break;
    case Qt::Key_F:
      if (ctrl) shift ? FasterForward() : NextChapter();
      break;
    case Qt::Key_M: ShowRootMenu(); break;
    case Qt::Key_T: ShowTitleMenu(); break;
    case Qt::Key_P:
      if (ctrl) Play();
      break;
    case Qt::Key_S:
      if (ctrl) Stop();
      break;
    default: break;
  }
}
