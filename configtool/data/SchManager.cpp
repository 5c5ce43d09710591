/*
 * Keeps schedule records in the order they were added, reached by index. Each accessor checks the
 * index with Valid first, so an out-of-range index gives a default value instead of reaching into
 * the vector.
 */
#include "configtool/data/SchManager.h"

void TSchManager::Add(int id, const QString& name, bool inUse) { records_.push_back({id, name, inUse}); }

int TSchManager::GetId(int index) const { return Valid(index) ? records_[index].Id : 0; }
bool TSchManager::GetInUse(int index) const { return Valid(index) && records_[index].InUse; }
QString TSchManager::GetName(int index) const { return Valid(index) ? records_[index].Name : QString(); }

void TSchManager::SetInUse(int index, bool value) {
  if (Valid(index)) records_[index].InUse = value;
}

int TSchManager::IndexOfInUse() const {
  for (int i = 0; i < Count(); ++i)
    if (records_[i].InUse) return i;
  // The first record in use by index; later ones are not looked at.
  return -1;
}

QString TSchManager::GetDisplayName(int index, bool plain) const {
  const QString name = GetName(index);
  if (plain) return name;
  // The two prefixes are meant to line up the names in the list, "On  " for schedules in use.
  return (GetInUse(index) ? QStringLiteral("On  ") : QStringLiteral("      ")) + name;
}
