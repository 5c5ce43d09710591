/*
 * Maps the mode texts stored in schedule rows to mode numbers and keeps a channel number only for
 * the modes that use one. It also turns each slot's minutes and seconds into a bounded length, so
 * a list can sum its slots and find the slot playing at a given second of a pass. LengthSeconds is
 * the single source of slot lengths for both TotalSeconds and SlotAt, so they always agree.
 */
#include "clinicdb/ZnScheduleItem.h"

#include <algorithm>
#include <limits>

#include "clinicdb/TextHelpers.h"

// Built once, on the first call. Each text's index equals its TZnMediaMode value, and
// SetModeByName depends on that.
const std::array<QString, 5>& MediaModeNames() {
  static const std::array<QString, 5> names = {QStringLiteral("(없음)"), QStringLiteral("TV"), QStringLiteral("DVD"),
                                               QStringLiteral("FILE"), QStringLiteral("채널")};
  return names;
}

void TZnSchedule::SetModeByName(const QString& name) {
  const auto& names = MediaModeNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      // i is below 5 here, so it fits the 8-bit Mode field.
      Mode = static_cast<std::uint8_t>(i);
      return;
    }
}

void TZnSchedule::SetChannelText(const QString& text) {
  // Reads Mode, so SetModeByName has to run before this; otherwise a channel text is dropped to 0.
  Channel = (Mode == ummTVMode || Mode == ummDVDMode || Mode == ummKOVAMode) ? LooseStrToInt(text) : 0;
}

int TZnSchedule::LengthSeconds() const {
  constexpr qint64 kDay = 24 * 60 * 60;
  // Summed in 64 bits before clamping, so huge minutes cannot wrap. For example, 2 min 30 s gives
  // 150, a negative sum gives 0, and anything over 86400 gives 86400.
  return static_cast<int>(std::clamp(qint64(Minutes) * 60 + Seconds, qint64(0), kDay));
}

int TZnScheduleList::TotalSeconds() const {
  qint64 total = 0;
  for (const TZnSchedule& s : items_) total += s.LengthSeconds();
  // Capped at INT_MAX so that the narrowing cast back to int cannot wrap.
  return static_cast<int>(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

int TZnScheduleList::SlotAt(int t) const {
  if (items_.empty()) return -1;
  // With lengths 60 and 30 the total is 90. Then t=60 gives slot 0 (the end 60 is at or after 60),
  // t=70 gives slot 1, and t=100 is past 90, so it is treated as 0 and gives slot 0.
  const int target = t <= TotalSeconds() ? t : 0;
  int end = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    end += items_[i].LengthSeconds();
    if (end >= target) return static_cast<int>(i);
  }
  return Count() - 1;
}
