#pragma once
// The channel plans of Korean analog television (NTSC-M, as in the United
// States): broadcast channels 2..69 received by antenna and cable channels
// 1..125 (the standard cable plan: 1 = 73.25 MHz, 95..99 below channel 14,
// 100..125 above 22). Frequencies are the video carrier in kHz.
#include "platform/TVDevice.h"

// The video carrier of channel in the plan of the tuner input (tiAntenna or
// tiCable); 0 when the plan has no such channel.
int ChannelFrequency(int channel, int tunerInput);
// The channel of the plan whose video carrier lies within 1 MHz of kHz; -1
// when none.
int ChannelOfFrequency(int kHz, int tunerInput);
// The lowest and highest channel of the plan: 2..69 by antenna, 1..125 by cable.
void ChannelPlanRange(int tunerInput, int& min, int& max);
