#pragma once
// Slots of a broadcast schedule and the media mode names they store.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Media mode numbers and the texts schedule rows store for them.
enum TZnMediaMode : std::uint8_t { ummNone = 0, ummTVMode = 1, ummDVDMode = 2, ummFileMode = 3, ummKOVAMode = 4 };
const std::array<QString, 5>& MediaModeNames();  // "(없음)", "TV", "DVD", "FILE", "채널"

struct TZnSchedule {
  int Minutes = 0;
  int Seconds = 0;
  std::uint8_t Mode = ummNone;
  int Channel = 0;       // TV channel, DVD chapter or channel number (modes 1, 2, 4)
  QString ItemName;      // file path (mode 3) or content channel name (mode 4)
  QString ScheduleName;

  void SetItemName(const QString& name) { ItemName = name; }
  // The text's position in the mode name table; an unknown text changes nothing.
  void SetModeByName(const QString& name);
  // LooseStrToInt of the text for the modes TV, DVD and 채널; 0 otherwise.
  void SetChannelText(const QString& text);
  // In whole seconds, at most a day: stored minutes or seconds out of any
  // sense must not overflow the schedule's sums.
  int LengthSeconds() const;
};

class TZnScheduleList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TZnSchedule& Items(int i) { return items_.at(static_cast<std::size_t>(i)); }
  const TZnSchedule& Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  void Add(const TZnSchedule& slot) { items_.push_back(slot); }
  void Clear() { items_.clear(); }
  int TotalSeconds() const;
  // The slot playing at second t of a pass: the first whose end (the sum of
  // the lengths up to it) is at or after t; t past the end counts as 0; the
  // last slot when none is; -1 for an empty list.
  int SlotAt(int t) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TZnSchedule> items_;
};
