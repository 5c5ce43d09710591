#include "mediacontrol/ZnMediaControl.h"

#include <algorithm>

#include "media/ZnMediaPlayer.h"

TZnMediaControl::TZnMediaControl(QWidget* parent) : TZnImagePanel(parent) { resize(104, 117); }

// The subclass has destroyed its players in its own destructor.
TZnMediaControl::~TZnMediaControl() = default;

void TZnMediaControl::SetVolumeLevel(int level) {
  VolumeLevel = std::clamp(level, 0, 30);
  if (Player) Player->SetVolumeLevel(VolumeLevel);
}

void TZnMediaControl::Activate(QWidget* videoOwner) {
  CreatePlayers();
  VideoOwner = videoOwner;
  if (!Player) return;
  connect(Player, &TZnMediaPlayer::VideoSize, this, &TZnMediaControl::VideoSizeChanged, Qt::UniqueConnection);
  Player->Open(videoOwner);
}

void TZnMediaControl::Deactivate() {
  if (Player) Player->Close();
  DestroyPlayers();
}
