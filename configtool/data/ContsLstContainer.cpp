/*
 * Holds every saved channel as a TContsList loaded from the database, plus a Scratch list for the
 * channel combo's first entry. Combo index 0 means Scratch and index k means Channels[k - 1]; Get,
 * SchedulesUsing and Delete all follow this mapping. LoadAll fills Channels in the order
 * GetChannelNames returns. Delete first looks up which schedules still play the channel so that it
 * can log them.
 */
#include "configtool/data/ContsLstContainer.h"

#include "configtool/data/SchManager.h"
#include "configtool/data/ToolLog.h"
#include "configtool/data/ZnToolData.h"

TContsLstContainer::TContsLstContainer(TDmZnToolData& data) : Scratch(data), data_(data) {}

void TContsLstContainer::Clear() { Channels.clear(); }

bool TContsLstContainer::LoadAll(const QString& shareFolder, const TContsList* scanned) {
  try {
    if (data_.CountChannels() <= 0) return false;
    QStringList names;
    data_.GetChannelNames(names);
    for (const QString& name : names) {
      auto list = std::make_unique<TContsList>(data_, name);
      // The result is ignored: a channel whose contents are all missing is still listed, just
      // empty.
      list->LoadChannel(name, shareFolder, scanned);
      Channels.push_back(std::move(list));
    }
    return true;
  } catch (...) {
    return false;
  }
}

QString TContsLstContainer::NamesText() const {
  QString text = QStringLiteral("새로만들기\n");
  for (const auto& c : Channels) text += c->Name + QLatin1Char('\n');
  return text;
}

TContsList* TContsLstContainer::Get(int comboIndex) {
  // Every call empties Scratch, even when a saved channel is returned.
  Scratch.Clear();
  if (comboIndex == 0) return &Scratch;
  if (comboIndex < 0 || comboIndex > static_cast<int>(Channels.size())) return nullptr;
  return Channels[comboIndex - 1].get();
}

bool TContsLstContainer::AddNew(const QString& shareFolder, const QString& name) {
  auto list = std::make_unique<TContsList>(data_, name);
  list->LoadChannel(name, shareFolder);
  Channels.push_back(std::move(list));
  Scratch.Clear();
  // The list entry is appended before this call, so it stays even when false is returned.
  return data_.AddChannel(name) >= 0;
}

QStringList TContsLstContainer::SchedulesUsing(int comboIndex) {
  QStringList names;
  if (comboIndex < 1 || comboIndex > static_cast<int>(Channels.size())) return names;
  // The panel looks a channel slot's channel up by its trimmed name.
  const QString channel = Channels[comboIndex - 1]->Name.trimmed();
  TSchManager schedules;
  data_.LoadSchedules(schedules);
  for (int i = 0; i < schedules.Count(); ++i) {
    const int id = schedules.GetId(i);
    const int count = data_.CountScheduleItems(id);
    // Slots are read one position at a time; the first KOVA-mode slot naming the channel ends this
    // schedule's scan, so each schedule is named at most once.
    for (int position = 1; position <= count; ++position) {
      TZnSchedule slot;
      data_.GetScheduleItem(slot, id, position);
      if (slot.Mode == ummKOVAMode && slot.ItemName.trimmed() == channel) {
        names << schedules.GetDisplayName(i, true).trimmed();
        break;
      }
    }
  }
  return names;
}

bool TContsLstContainer::Delete(int comboIndex) {
  if (comboIndex < 1 || comboIndex > static_cast<int>(Channels.size())) return false;
  const QString name = Channels[comboIndex - 1]->Name;
  QStringList users;
  try {
    // Read while the combo index still points at this channel, before the entry is erased below.
    users = SchedulesUsing(comboIndex);
  } catch (...) {
    // Only the log line depends on it.
  }
  if (!data_.DeleteChannel(name)) return false;
  if (!users.isEmpty())
    ToolLog().Write(QStringLiteral("channel deleted while schedules play it"),
                    QStringLiteral("[%1] in %2").arg(name, users.join(QStringLiteral(", "))));
  Channels.erase(Channels.begin() + (comboIndex - 1));
  return true;
}
