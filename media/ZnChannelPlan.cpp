#include "media/ZnChannelPlan.h"

#include <cstdlib>

namespace {

// Runs of channels 6 MHz apart: first channel, last channel, video carrier
// of the first (kHz).
struct TRun {
  int First;
  int Last;
  int Carrier;
};

// Broadcast: VHF low 2-4 and 5-6 (a gap of 4 MHz for 72-76 MHz), VHF high
// 7-13, UHF 14-69.
constexpr TRun kAntenna[] = {
    {2, 4, 55250}, {5, 6, 77250}, {7, 13, 175250}, {14, 69, 471250},
};

// Cable: 1 at 73.25 MHz, 2-13 as broadcast, midband 14-22, superband 23-36,
// hyperband 37-94, 95-99 between 6 and 14, 100-125 above 94.
constexpr TRun kCable[] = {
    {1, 1, 73250},     {2, 4, 55250},     {5, 6, 77250},   {7, 13, 175250},
    {14, 22, 121250},  {23, 36, 217250},  {37, 94, 301250}, {95, 99, 91250},
    {100, 125, 649250},
};

template <size_t N>
int Lookup(const TRun (&runs)[N], int channel) {
  for (const TRun& run : runs)
    if (channel >= run.First && channel <= run.Last) return run.Carrier + (channel - run.First) * 6000;
  return 0;
}

}  // namespace

int ChannelFrequency(int channel, int tunerInput) {
  return tunerInput == tiCable ? Lookup(kCable, channel) : Lookup(kAntenna, channel);
}

int ChannelOfFrequency(int kHz, int tunerInput) {
  int min = 0, max = 0;
  ChannelPlanRange(tunerInput, min, max);
  for (int channel = min; channel <= max; ++channel)
    if (std::abs(ChannelFrequency(channel, tunerInput) - kHz) < 1000) return channel;
  return -1;
}

void ChannelPlanRange(int tunerInput, int& min, int& max) {
  min = tunerInput == tiCable ? 1 : 2;
  max = tunerInput == tiCable ? 125 : 69;
}
