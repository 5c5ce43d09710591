/*
 * Keeps channels in a vector sorted by Number. Every lookup, insert and removal binary-searches it
 * with lower_bound through ByNumber, so each number appears at most once.
 */
#include "clinicdb/ZnChannelList.h"

#include <algorithm>

namespace {
bool ByNumber(const TZnChannel& c, int number) { return c.Number < number; }
}  // namespace

TZnChannel* TZnChannelList::FindNumber(int number) {
  const auto it = std::lower_bound(items_.begin(), items_.end(), number, ByNumber);
  return it != items_.end() && it->Number == number ? &*it : nullptr;
}

TZnChannel& TZnChannelList::AddNumber(int number) {
  const auto it = std::lower_bound(items_.begin(), items_.end(), number, ByNumber);
  if (it != items_.end() && it->Number == number) return *it;
  // A new channel gets unset inputs and is inserted at the found position, which keeps the order.
  return *items_.insert(it, TZnChannel{number, -1, -1});
}

void TZnChannelList::RemoveNumber(int number) {
  const auto it = std::lower_bound(items_.begin(), items_.end(), number, ByNumber);
  if (it != items_.end() && it->Number == number) items_.erase(it);
}
