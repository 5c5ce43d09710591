/*
 * Holds one TContsList per content channel, addressed by a combo index. Index 0 is the Scratch
 * list for a channel not yet saved, and index i is Channels[i-1]. NamesText yields the combo texts
 * in that same order. AddNew and Delete change both Channels and the database through the shared
 * TDmZnToolData.
 */
#include "configtool/ContsLstContainer.h"

#include "configtool/ZnToolData.h"

TContsLstContainer::TContsLstContainer(TDmZnToolData& data) : Scratch(data), data_(data) {}

void TContsLstContainer::Clear() { Channels.clear(); }

bool TContsLstContainer::LoadAll(const QString& shareFolder) {
  try {
    // No channels, or any exception, gives false. After an exception, Channels keeps whatever
    // lists were pushed before the throw.
    if (data_.CountChannels() <= 0) return false;
    QStringList names;
    data_.GetChannelNames(names);
    for (const QString& name : names) {
      auto list = std::make_unique<TContsList>(data_, name);
      list->LoadChannel(name, shareFolder);
      Channels.push_back(std::move(list));
    }
    return true;
  } catch (...) {
    return false;
  }
}

QString TContsLstContainer::NamesText() const {
  // This first line pairs with combo index 0, the Scratch entry.
  QString text = QStringLiteral("새로만들기\n");
  for (const auto& c : Channels) text += c->Name + QLatin1Char('\n');
  return text;
}

TContsList* TContsLstContainer::Get(int comboIndex) {
  // Scratch is emptied on every call, also when a saved channel is returned.
  Scratch.Clear();
  if (comboIndex == 0) return &Scratch;
  // With 3 channels, index 3 gives Channels[2] and index 4 gives nullptr.
  if (comboIndex < 0 || comboIndex > static_cast<int>(Channels.size())) return nullptr;
  return Channels[comboIndex - 1].get();
}

bool TContsLstContainer::AddNew(const QString& shareFolder, const QString& name) {
  auto list = std::make_unique<TContsList>(data_, name);
  list->LoadChannel(name, shareFolder);
  // The list is added whatever AddChannel returns. The result reports only whether AddChannel gave
  // an id of 0 or more.
  Channels.push_back(std::move(list));
  Scratch.Clear();
  return data_.AddChannel(name) >= 0;
}

bool TContsLstContainer::Delete(int comboIndex) {
  if (comboIndex < 1 || comboIndex > static_cast<int>(Channels.size())) return false;
  // The database row goes first; when deleting it fails, the local entry is kept and false is
  // returned.
  if (!data_.DeleteChannel(Channels[comboIndex - 1]->Name)) return false;
  Channels.erase(Channels.begin() + (comboIndex - 1));
  return true;
}
