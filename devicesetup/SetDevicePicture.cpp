// The picture quality page of the device setup dialog: the sliders of the
// chosen video input's properties, shown from the running TV player, set on
// it as they move and kept per input as the difference to the default.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>

#include "devicesetup/SetDevice.h"
#include "media/ZnTVPlayer.h"

int TFrmSetDevice::PropertyOfSlot(int slot) { return slot < 6 ? slot : slot + 1; }

int TFrmSetDevice::SlotOfProperty(int property) {
  if (property < 6) return property;
  if (property == 7 || property == 8) return property - 1;
  return -1;  // colour enable has the check box, gain no control
}

// Resets every slider and edit to 0, then rebuilds the page from the player. It fills the source
// list and reads each property's range into ranges_ and the controls. It then selects the player's
// current source, and SourceClicked loads that source's values.
void TFrmSetDevice::ShowPictureQuality() {
  for (size_t slot = 0; slot < TrackProc.size(); ++slot) {
    // With signals blocked, the reset to 0 runs no handler, so nothing is sent to the player or
    // stored.
    const QSignalBlocker block(TrackProc[slot]);
    TrackProc[slot]->setValue(0);
    EditProc[slot]->setText(QStringLiteral("0"));
  }
  LBoxSource->clear();
  TZnTVPlayer* player = Player();
  GrpProc->setEnabled(player != nullptr);
  if (player) {
    QStringList names;
    player->GetSourceNames(names);
    LBoxSource->addItems(names);
    // Every source the player names gets an entry with empty Values before any control can move.
    for (const QString& name : names)
      if (!Config->FindPictureSetting(name)) Config->PictureSettings.append(TZnProcValue{name, {}});
  }

  // While Updating is set, TrackChanged and ProcColorClicked neither set the player nor store a
  // value. The old flag is restored afterwards rather than cleared, so a caller that was already
  // updating stays so.
  const bool wasUpdating = Updating;
  Updating = true;
  for (int property = 0; property < kProperties; ++property) {
    TZnPictureRange range;
    if (!player || !player->GetPictureRange(property, range)) range = TZnPictureRange{};
    ranges_[static_cast<size_t>(property)] = {range.Min, range.Max, range.Step, range.Default};
    // A range whose minimum equals its maximum counts as a missing control: it is disabled here
    // and skipped by DefaultProcClicked.
    const bool usable = range.Min != range.Max;
    const int slot = SlotOfProperty(property);
    if (slot >= 0) {
      QSlider* track = TrackProc[static_cast<size_t>(slot)];
      track->setRange(range.Min, range.Max);
      // The step is at least 1, and a page is ten steps: a step of 5 gives a page of 50, and a
      // step of 0 gives 1 and 10.
      track->setSingleStep(std::max(1, range.Step));
      track->setPageStep(std::max(1, range.Step) * 10);
      track->setValue(range.Default);
      EditProc[static_cast<size_t>(slot)]->setText(QString::number(range.Default));
      track->setEnabled(usable);
      EditProc[static_cast<size_t>(slot)]->setEnabled(usable);
      LabProc[static_cast<size_t>(slot)]->setEnabled(usable);
    } else if (property == ppColorEnable) {
      ChkProcColor->setEnabled(usable);
    }
  }
  if (player) {
    // SourceClicked runs while Updating is still set, so the values it loads are only shown.
    const QList<QListWidgetItem*> found = LBoxSource->findItems(player->SelectedSourceName(), Qt::MatchExactly);
    if (!found.isEmpty()) {
      LBoxSource->setCurrentItem(found.first());
      SourceClicked();
    }
  }
  Updating = wasUpdating;

  PageMain->setCurrentWidget(ShtDevice);
  // Capture options while the TV bar has a player, otherwise the picture time.
  PageMain->setTabVisible(PageMain->indexOf(ShtCapture), player != nullptr);
  PageMain->setTabVisible(PageMain->indexOf(ShtETC), player == nullptr);
}

// Switches the player to the clicked source if it differs. Only when the player then reports that
// source does it load the current value of each slider property and of colour enable. It does
// nothing without a player or a current item.
void TFrmSetDevice::SourceClicked() {
  TZnTVPlayer* player = Player();
  QListWidgetItem* item = LBoxSource->currentItem();
  if (!player || !item) return;
  const bool wasUpdating = Updating;
  Updating = true;
  const QString name = item->text();
  if (name != player->SelectedSourceName()) player->SelectSourceByName(name);
  if (player->SelectedSourceName() == name) {
    for (int property = 0; property < kProperties; ++property) {
      int value = 0;
      const int slot = SlotOfProperty(property);
      // Properties with neither a slider nor the check box are skipped; a value the player cannot
      // give leaves its control as it was.
      if (slot < 0 && property != ppColorEnable) continue;
      if (!player->GetPictureValue(property, value)) continue;
      if (slot >= 0) {
        TrackProc[static_cast<size_t>(slot)]->setValue(value);
        // The edit follows even when the position did not change.
        EditProc[static_cast<size_t>(slot)]->setText(QString::number(TrackProc[static_cast<size_t>(slot)]->value()));
      } else {
        ChkProcColor->setChecked(value != 0);
      }
    }
  }
  Updating = wasUpdating;
}

// Keeps the value for the current source as its offset from the property's default: with a default
// of 128, a value of 140 is stored as 12. A missing entry is appended. Nothing is stored when no
// source is selected.
void TFrmSetDevice::StoreProcValue(int property, int value) {
  QListWidgetItem* item = LBoxSource->currentItem();
  if (!item) return;
  const QString name = item->text();
  TZnProcValue* entry = nullptr;
  for (TZnProcValue& candidate : Config->PictureSettings)
    if (candidate.SourceName == name) {
      entry = &candidate;
      break;
    }
  if (!entry) {
    Config->PictureSettings.append(TZnProcValue{name, {}});
    entry = &Config->PictureSettings.last();
  }
  entry->Values[static_cast<size_t>(property)] = value - ranges_[static_cast<size_t>(property)].Default;
}

// The edit mirrors the slider even while Updating is set; only changes outside an update reach the
// player and Config.
void TFrmSetDevice::TrackChanged(int slot) {
  const int value = TrackProc[static_cast<size_t>(slot)]->value();
  EditProc[static_cast<size_t>(slot)]->setText(QString::number(value));
  if (Updating) return;
  const int property = PropertyOfSlot(slot);
  if (TZnTVPlayer* player = Player()) player->SetPictureValue(property, value);
  StoreProcValue(property, value);
}

void TFrmSetDevice::ProcColorClicked() {
  if (Updating) return;
  // Colour enable is sent and stored as 1 or 0.
  const int value = ChkProcColor->isChecked() ? 1 : 0;
  if (TZnTVPlayer* player = Player()) player->SetPictureValue(ppColorEnable, value);
  StoreProcValue(ppColorEnable, value);
}

// Returns each usable property to its default by the same path a user change takes. That sets the
// player and stores an offset of 0. The loop stops one short of kProperties, so the last property
// is never reset here.
void TFrmSetDevice::DefaultProcClicked() {
  for (int property = 0; property < kProperties - 1; ++property) {
    const TPropertyRange& range = ranges_[static_cast<size_t>(property)];
    if (range.Min == range.Max) continue;  // the device has no such control
    const int slot = SlotOfProperty(property);
    if (slot >= 0) {
      QSlider* track = TrackProc[static_cast<size_t>(slot)];
      // Moving the slider sets the device and stores 0; at the default
      // already, the same is done directly.
      if (track->value() == range.Default) {
        TrackChanged(slot);
      } else {
        track->setValue(range.Default);
      }
    } else if (property == ppColorEnable) {
      // setChecked does not emit clicked, so ProcColorClicked is called directly to set the player
      // and store the value.
      ChkProcColor->setChecked(range.Default != 0);
      ProcColorClicked();
    }
  }
}
