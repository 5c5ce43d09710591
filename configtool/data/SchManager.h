#pragma once
// The schedule list of the schedule editor: the panel's schedules in the
// order the database returned them.
#include <QString>
#include <vector>

struct TSchRecord {
  int Id = 0;       // WQSMID
  QString Name;     // WQSMNAME
  bool InUse = false;  // WQSMUSE = 1
};

class TSchManager {
 public:
  void Add(int id, const QString& name, bool inUse);
  void Clear() { records_.clear(); }
  int Count() const { return static_cast<int>(records_.size()); }
  // Indexes outside the list give 0 / false / an empty name.
  int GetId(int index) const;
  bool GetInUse(int index) const;
  QString GetName(int index) const;
  void SetInUse(int index, bool value);  // no effect outside the list
  int IndexOfInUse() const;              // -1 when none
  // plain: the name; otherwise "On  " + name for a schedule in use and six
  // blanks + name for the others.
  QString GetDisplayName(int index, bool plain) const;

 private:
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  std::vector<TSchRecord> records_;
};
