#pragma once
// The channels of the panel, one content list each in channel-id order, and
// the scratch list behind the entry "새로만들기" (a channel not yet saved).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "configtool/data/ContsList.h"

class TContsLstContainer {
 public:
  explicit TContsLstContainer(TDmZnToolData& data);

  std::vector<std::unique_ptr<TContsList>> Channels;
  TContsList Scratch;

  void Clear();
  // Every channel of the panel, loaded from the database; false when there
  // is none or on an error.
  bool LoadAll(const QString& shareFolder, const TContsList* scanned = nullptr);
  // The channel combo's items: "새로만들기", then each name, each on a line.
  QString NamesText() const;
  // Empties Scratch; 0 gives Scratch, k > 0 channel k - 1; nullptr outside.
  TContsList* Get(int comboIndex);
  // Appends the (already saved) channel name; false when its id cannot be read.
  bool AddNew(const QString& shareFolder, const QString& name);
  // The names of the panel's schedules with a slot that plays channel
  // comboIndex - 1 (matched by name as the panel finds the channel), in
  // schedule order; empty for the scratch entry.
  QStringList SchedulesUsing(int comboIndex);
  // Deletes channel comboIndex - 1 from the database and the list; the list
  // is kept when the database delete fails. Deleting a channel that
  // schedules still name is written to the tool's log with their names.
  bool Delete(int comboIndex);

 private:
  TDmZnToolData& data_;
};
