/*
 * Keeps the volume common to all bars in 0..30, hands it to the current player and stores it as a
 * panel option. Activation creates the subclass's players, connects their video-size signal and
 * opens the player on a widget; deactivation closes it and then destroys the players.
 */
#include "mediacontrol/ZnMediaControl.h"

#include <algorithm>

#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnMediaPlayer.h"
#include "platform/ErrorBoundary.h"

TZnMediaControl::TZnMediaControl(QWidget* parent) : TZnImagePanel(parent) { resize(104, 117); }

// The subclass has destroyed its players in its own destructor.
TZnMediaControl::~TZnMediaControl() = default;

void TZnMediaControl::SetVolumeLevel(int level) {
  VolumeLevel = std::clamp(level, 0, 30);
  if (Player) Player->SetVolumeLevel(VolumeLevel);
}

void TZnMediaControl::SaveVolume(const QString& option) noexcept {
  if (!Config) return;
  // RunLogged turns a failing database write into one log line, which keeps the noexcept promise.
  RunLogged("media: volume not stored", [&] {
    Config->Data().SetPanelOption(option, QString::number(VolumeLevel), Config->Data().GetPanelKey());
  });
}

void TZnMediaControl::Activate(QWidget* videoOwner) {
  CreatePlayers();
  VideoOwner = videoOwner;
  if (!Player) return;
  // UniqueConnection stops repeated activations from connecting the same signal twice.
  connect(Player, &TZnMediaPlayer::VideoSize, this, &TZnMediaControl::VideoSizeChanged, Qt::UniqueConnection);
  Player->Open(videoOwner);
}

void TZnMediaControl::Deactivate() {
  if (Player) Player->Close();
  DestroyPlayers();
}
