#pragma once
// The control bar of TV mode: the current channel, channel up and down over
// the stored channels, and channel numbers typed on the keypad (committed
// when complete or two seconds after the last digit). Channels change only
// through the HDTV receiver; a capture card shows the channel restored when
// its player opened.
#include <QLabel>
#include <QTimer>

#include "mediacontrol/ZnMediaControl.h"

class TZnTVPlayer;
class TZnImageButton;
class TZnImagePanel;

class TZnTVControl : public TZnMediaControl {
  Q_OBJECT

 public:
  explicit TZnTVControl(QWidget* parent = nullptr);
  ~TZnTVControl() override;

  void CreatePlayers() override;
  void DestroyPlayers() override;
  // The base, then half the level to the receiver.
  void SetVolumeLevel(int level) override;
  void KeyPressed(int key, Qt::KeyboardModifiers modifiers) override;

  void ChannelUp();
  void ChannelDown();
  void DigitKey(int key, Qt::KeyboardModifiers modifiers);
  void CommitEntry();
  void ChannelChanged();
  int CurrentChannel() const;
  // Sets the channel when the HDTV receiver is in use; nothing otherwise.
  void SetChannelGuarded(int number);

  TZnTVPlayer* TVPlayer = nullptr;
  TZnImageButton* ChannelUpButton = nullptr;
  TZnImageButton* ChannelDownButton = nullptr;
  TZnImagePanel* ChannelPanel = nullptr;
  QLabel* ChannelLabel = nullptr;
  QTimer EntryTimer;
  QString TypedDigits;
};
