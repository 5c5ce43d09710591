/*
 * Runs TV mode's bar over a TZnTVPlayer that exists only between CreatePlayers and DestroyPlayers.
 * Almost every action checks TVPlayer first and does nothing without it. Channel buttons and arrow
 * keys step through the player's stored channels. Keypad digits collect in TypedDigits, which the
 * player judges after each digit, and are committed either at once or by the single-shot
 * EntryTimer. Every channel change goes through SetChannelGuarded, and the label follows the
 * player's ChannelChanged signal.
 */
#include "mediacontrol/ZnTVControl.h"

#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnTVPlayer.h"
#include "media/frmNewHDTV.h"
#include "mediacontrol/ZnImageButton.h"
#include "mediacontrol/ZnImagePanel.h"

TZnTVControl::TZnTVControl(QWidget* parent) : TZnMediaControl(parent) {
  ChannelPanel = new TZnImagePanel(this);
  ChannelPanel->setGeometry(11, 20, 82, 36);
  ChannelPanel->SetJPEGImage(4001);
  ChannelLabel = new QLabel(QStringLiteral("128"), ChannelPanel);
  ChannelLabel->setGeometry(0, 0, 82, 36);
  ChannelLabel->setAlignment(Qt::AlignCenter);
  ChannelLabel->setToolTip(QStringLiteral("현재 선택된 채널"));
  ChannelLabel->setAttribute(Qt::WA_TranslucentBackground);
  QFont font(QStringLiteral("돋움"));
  font.setPointSize(11);
  font.setBold(true);
  ChannelLabel->setFont(font);
  ChannelLabel->setStyleSheet(QStringLiteral("color: black; background: transparent"));
  EntryTimer.setInterval(2000);
  EntryTimer.setSingleShot(true);
  connect(&EntryTimer, &QTimer::timeout, this, &TZnTVControl::CommitEntry);
  ChannelUpButton = AddButton(53, 65, QStringLiteral("저장된 상위채널로 변경"), QString(), [this] { ChannelUp(); }, false,
                              4008, 4006, 41, 41);
  ChannelDownButton = AddButton(10, 65, QStringLiteral("저장된 하위채널로 변경"), QString(), [this] { ChannelDown(); },
                                false, 4007, 4005, 41, 41);
  SetJPEGImage(4015);
}

TZnTVControl::~TZnTVControl() { DestroyPlayers(); }

void TZnTVControl::CreatePlayers() {
  // Repeated calls keep the existing player.
  if (TVPlayer) return;
  TVPlayer = new TZnTVPlayer(this);
  connect(TVPlayer, &TZnTVPlayer::ChannelChanged, this, &TZnTVControl::ChannelChanged);
  TVPlayer->SetConfig(Config);
  // The HDTV receiver's window, when TV mode made one (UseHDTV).
  TVPlayer->SetReceiver(NewHDTVForm());
  connect(TVPlayer, &TZnMediaPlayer::StatusText, this, &TZnTVControl::PlayerStatus);
  // Player is the base's generic handle. It is set and cleared together with TVPlayer.
  Player = TVPlayer;
  // Restores the level saved under TVVOLUME by DestroyPlayers, or 0 without a config.
  SetVolumeLevel(Config ? Config->Data().GetPanelOptionNumberOr(QStringLiteral("TVVOLUME"), 0) : 0);
}

void TZnTVControl::DestroyPlayers() {
  // Pending digits are dropped even when no player exists, so a half-typed number never outlives
  // the player.
  EntryTimer.stop();
  TypedDigits.clear();
  if (!TVPlayer) return;
  SaveVolume(QStringLiteral("TVVOLUME"));
  delete TVPlayer;
  TVPlayer = nullptr;
  Player = nullptr;
}

void TZnTVControl::SetVolumeLevel(int level) {
  TZnMediaControl::SetVolumeLevel(level);
  // The receiver gets half by integer division: level 30 gives 15, and level 7 gives 3.
  if (TVPlayer) TVPlayer->SetReceiverVolume(VolumeLevel / 2);
}

void TZnTVControl::SetChannelGuarded(int number) {
  // All four conditions must hold; without the receiver in use, up, down and typed numbers change
  // nothing.
  if (TVPlayer && Config && Config->UseHDTV && TVPlayer->UsesReceiver()) TVPlayer->SetChannel(number);
}

void TZnTVControl::ChannelUp() {
  if (TVPlayer) SetChannelGuarded(TVPlayer->NextChannel());
}

void TZnTVControl::ChannelDown() {
  if (TVPlayer) SetChannelGuarded(TVPlayer->PrevChannel());
}

int TZnTVControl::CurrentChannel() const { return TVPlayer ? TVPlayer->GetChannel() : -1; }

void TZnTVControl::ChannelChanged() {
  const int channel = CurrentChannel();
  // A zero or negative channel, including −1 with no player, clears the label instead of showing a
  // number.
  ChannelLabel->setText(channel > 0 ? QString::number(channel) : QString());
}

void TZnTVControl::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
  if (!TVPlayer) return;
  if (key == Qt::Key_Up)
    ChannelUp();
  else if (key == Qt::Key_Down)
    ChannelDown();
  else
    DigitKey(key, modifiers);
  // While digits are pending they replace the channel number on the label.
  if (!TypedDigits.isEmpty()) ChannelLabel->setText(TypedDigits);
}

void TZnTVControl::DigitKey(int key, Qt::KeyboardModifiers modifiers) {
  // The keypad's digits (a remote control's); the others are ignored.
  if (!(modifiers & Qt::KeypadModifier) || key < Qt::Key_0 || key > Qt::Key_9) return;
  TypedDigits += QChar(u'0' + (key - Qt::Key_0));
  // The player judges the digits so far. State 2 commits at once; state 1 waits, with each digit
  // restarting the two-second timer; any other state drops the entry.
  switch (TVPlayer->ChannelEntryState(TypedDigits)) {
    case 2:
      CommitEntry();
      break;
    case 1:
      EntryTimer.start();
      break;
    default:
      TypedDigits.clear();
      break;
  }
}

void TZnTVControl::CommitEntry() {
  if (TypedDigits.isEmpty()) return;
  // On the timeout path the digits are checked again and set only if the player does not give
  // state 0. For example, "12" left waiting in state 1 becomes channel 12 two seconds later.
  if (TVPlayer && TVPlayer->ChannelEntryState(TypedDigits) != 0) SetChannelGuarded(TypedDigits.toInt());
  EntryTimer.stop();
  TypedDigits.clear();
}
