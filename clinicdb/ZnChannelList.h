#pragma once
// Stored TV channels, kept sorted by number.
#include <vector>

struct TZnChannel {
  int Number = 0;
  int AudioInput = -1;  // -1: unset
  int VideoInput = -1;
};

class TZnChannelList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TZnChannel& ChannelAt(int index) { return items_.at(static_cast<std::size_t>(index)); }
  const TZnChannel& ChannelAt(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // The channel with that number, or null. Pointers stay valid until the
  // list changes.
  TZnChannel* FindNumber(int number);
  // The existing channel with that number, or a new one inserted in order.
  TZnChannel& AddNumber(int number);
  void RemoveNumber(int number);
  void Clear() { items_.clear(); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TZnChannel> items_;
};
