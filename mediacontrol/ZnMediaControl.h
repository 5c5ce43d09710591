#pragma once
// The base of the media area's control bars (TV, DVD, files, content): a
// skinned panel that creates its players when its mode is switched on and
// destroys them when it is switched off, applies the volume level 0..30 to
// its active player, and receives the keys of its mode.
#include <QPointer>

#include "mediacontrol/ZnImagePanel.h"

class TZnConfig;
class TZnMediaPlayer;

class TZnMediaControl : public TZnImagePanel {
  Q_OBJECT

 public:
  explicit TZnMediaControl(QWidget* parent = nullptr);
  ~TZnMediaControl() override;

  virtual void CreatePlayers() {}
  virtual void DestroyPlayers() {}
  virtual void PlayerStatus(const QString& text) { Q_UNUSED(text); }
  virtual void AssignConfig(TZnConfig* config) { Config = config; }
  // Clamped to 0..30; applied to the player through the volume curve.
  virtual void SetVolumeLevel(int level);
  // Creates the players and opens the active one on videoOwner.
  virtual void Activate(QWidget* videoOwner);
  // Stores the volume level under option; a database that cannot take it
  // (an outage, the program ending) costs one log line, never the caller.
  void SaveVolume(const QString& option) noexcept;
  virtual void Deactivate();
  virtual void KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(key);
    Q_UNUSED(modifiers);
  }

  TZnConfig* Config = nullptr;  // not owned
  QPointer<QWidget> VideoOwner;
  TZnMediaPlayer* Player = nullptr;  // owned by the subclass
  int VolumeLevel = 0;

 signals:
  void VideoSizeChanged();
};
