/*
 * Forwards play and stop to the queue, mapping the 0-100 volume to a gain.
 */
#include "configtool/editors/ToolSoundTest.h"

#include "media/ZnUtil.h"

void TToolSoundTest::Play(const QStringList& files, int volumePercent) {
  player_.Play(files, AttenuationToGain(VolumeToAttenuation(0, 100, volumePercent)));
}

void TToolSoundTest::Stop() { player_.Stop(); }
