/*
 * Builds the video window's context menu out of submenus of checkable, mutually exclusive items,
 * each carrying an int tag that Group passes to a handler when the item is triggered. The handlers
 * write the choice into the settings given by SetConfig and emit ViewChanged or TVInput; without
 * settings they do nothing. UpdateChecks reads the size and ratio back into the check marks.
 * FillTVItems rebuilds the input submenu from a TV player and sets the checks and enabled state of
 * the signal and reception submenus, so SetConfig must come before either refresh does anything.
 */
#include "mediacontrol/ZnConfigPopup.h"

#include <QActionGroup>

#include "devices/ZnConfig.h"
#include "media/ZnMediaFrameWorkMapper.h"
#include "media/ZnTVPlayer.h"

TZnConfigPopup::TZnConfigPopup(QWidget* parent) : QMenu(parent) {
  // Tag 1 is stored as FixScreenSize true; tag 0 as false.
  SizeMenu = Group(QStringLiteral("화면 크기(&S)"),
                   {{QStringLiteral("창 크기에 맞춰 확대"), 0}, {QStringLiteral("입력된 해상도로 보기"), 1}},
                   &TZnConfigPopup::SizeChosen);
  // The tags are stored unchanged in ScreenRatio and do not follow menu order: Crop is 5. The
  // entry with tag -1 becomes a separator.
  RatioMenu = Group(QStringLiteral("화면 비율(&R)"),
                    {{QStringLiteral("비율 고정하지 않음"), 0},
                     {QStringLiteral("원본 비율 - 여백을 검은화면으로 채움(Letter Box)"), 1},
                     {QStringLiteral("원본 비율 - 화면 크기에 맞춰 잘라냄(Crop)"), 5},
                     {QString(), -1},
                     {QStringLiteral("일반 비율(4:3)로 고정"), 2},
                     {QStringLiteral("와이드 비율(16:9)로 고정"), 3},
                     {QStringLiteral("영화 비율(2.35:1)로 고정"), 4}},
                    &TZnConfigPopup::RatioChosen);
  addSeparator();
  InputMenu = addMenu(QStringLiteral("영상입력 선택(&V)"));
  SignalMenu = Group(QStringLiteral("TV 입력 신호 선택(&V)"), {{QStringLiteral("케이블"), 0}, {QStringLiteral("안테나"), 1}},
                     &TZnConfigPopup::SignalChosen);
  // Group adds the actions in list order and this list has no separators, so index 0 is cable and
  // index 1 is antenna.
  CableItem = SignalMenu->actions().value(0);
  AntennaItem = SignalMenu->actions().value(1);
  ReceptionMenu = Group(QStringLiteral("TV 수신 모드 선택(&M)"),
                        {{QStringLiteral("아날로그 모드"), 0}, {QStringLiteral("디지털 모드"), 1}}, &TZnConfigPopup::ModeChosen);
  AnalogItem = ReceptionMenu->actions().value(0);
  DigitalItem = ReceptionMenu->actions().value(1);
  addSeparator();
  SetupItem = addAction(QStringLiteral("장치 설정(&O)"), this, &TZnConfigPopup::DeviceSetup);
  // InputMenu is not built by Group, so its items carry no handlers of their own. One connection
  // on the menu covers the items FillTVItems adds later.
  connect(InputMenu, &QMenu::triggered, this, &TZnConfigPopup::InputChosen);
  // config_ is still null here, so this only disables the three TV submenus.
  FillTVItems(nullptr);
}

// Builds one submenu whose checkable items share an exclusive QActionGroup. A negative tag adds a
// separator instead of an item.
QMenu* TZnConfigPopup::Group(const QString& title, const QList<std::pair<QString, int>>& items,
                             void (TZnConfigPopup::*chosen)(int)) {
  QMenu* menu = addMenu(title);
  auto* group = new QActionGroup(menu);
  for (const auto& [caption, tag] : items) {
    if (tag < 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setData(tag);
    group->addAction(action);
    // The tag is captured by value, so each action reports its own number. Without a handler the
    // items are only checkable.
    if (chosen) connect(action, &QAction::triggered, this, [this, chosen, tag = tag] { (this->*chosen)(tag); });
  }
  return menu;
}

void TZnConfigPopup::SizeChosen(int tag) {
  if (!config_) return;
  config_->FixScreenSize = tag == 1;
  emit ViewChanged();
}

void TZnConfigPopup::RatioChosen(int tag) {
  if (!config_) return;
  config_->ScreenRatio = tag;
  emit ViewChanged();
}

void TZnConfigPopup::UpdateChecks() {
  if (!config_) return;
  for (QAction* action : RatioMenu->actions())
    if (action->isCheckable()) action->setChecked(action->data().toInt() == config_->ScreenRatio);
  // The size tags are 0 and 1, so they compare directly with the bool converted to int.
  for (QAction* action : SizeMenu->actions()) action->setChecked(action->data().toInt() == int(config_->FixScreenSize));
  // The ratio choices only apply when the video fills the area, so they are disabled at fixed
  // resolution.
  RatioMenu->setEnabled(!config_->FixScreenSize);
}

void TZnConfigPopup::FillTVItems(TZnTVPlayer* tvPlayer) {
  InputMenu->clear();
  if (!tvPlayer || !config_) {
    InputMenu->setEnabled(false);
    SignalMenu->setEnabled(false);
    ReceptionMenu->setEnabled(false);
    return;
  }
  // The group is owned by InputMenu and makes the input items exclusive.
  auto* group = new QActionGroup(InputMenu);
  const auto add = [&](const QString& caption, int tag, bool checked) {
    QAction* item = InputMenu->addAction(caption);
    item->setCheckable(true);
    item->setChecked(checked);
    item->setData(tag);
    group->addAction(item);
  };
  // An analog input of the receiver is in use.
  bool analogInput = false;
  // Receiver inputs are tagged 1 to 3 and listed only when the mapper reports a device for that
  // source. Otherwise the player's own source names are listed with tag -1.
  if (config_->UseHDTV && tvPlayer->UsesReceiver()) {
    // The receiver's inputs that have a device.
    TZnMediaFrameWorkMapper& bridge = EnsureMediaFrameWorkMapper();
    const QString captions[] = {QStringLiteral("Video(Composite)"), QStringLiteral("S-Video"), QStringLiteral("Component")};
    for (int source = 1; source <= 3; ++source) {
      if (bridge.DeviceCount(source) < 1) continue;
      const bool checked = config_->LastFrameworkSource >= 1 && config_->LastFrameworkSource <= 3 &&
                           source == config_->LastAnalogSource;
      add(captions[source - 1], source, checked);
      analogInput = analogInput || checked;
    }
  } else {
    QStringList names;
    tvPlayer->GetSourceNames(names);
    const QString selected = tvPlayer->SelectedSourceName();
    for (const QString& name : names) add(name, -1, name == selected);
  }
  // With no inputs found, the submenu stays disabled.
  InputMenu->setEnabled(!InputMenu->isEmpty());
  const bool digital = config_->TunerDigitalMode;
  // An analog input of the receiver leaves both modes unchecked. With no such input and
  // TunerDigitalMode false, only Analog is checked.
  AnalogItem->setChecked(!digital && !analogInput);
  DigitalItem->setChecked(digital && !analogInput);
  // Antenna is offered only in digital mode or on a receiver input. For example, in analog mode
  // with no receiver input, it is disabled and unchecked, and Cable is checked unless AntennaInput
  // is set.
  AntennaItem->setEnabled(digital || analogInput);
  AntennaItem->setChecked(AntennaItem->isEnabled() && digital && config_->AntennaInput && !analogInput);
  CableItem->setChecked(CableItem->isEnabled() && !config_->AntennaInput && !analogInput);
  SignalMenu->setEnabled(true);
  ReceptionMenu->setEnabled(config_->UseHDTV);
}

void TZnConfigPopup::InputChosen(QAction* item) {
  if (!config_) return;
  // The receiver's inputs go by their number, the card's by name.
  const int tag = item->data().toInt();
  emit TVInput(tag > 0 ? QString::number(tag) : item->text(), config_->TunerDigitalMode, 0);
}

void TZnConfigPopup::SignalChosen(int tag) {
  if (!config_) return;
  config_->AntennaInput = tag == 1;
  // The input is left empty; the signal tag (1 antenna, 0 cable) goes out with the stored mode.
  emit TVInput(QString(), config_->TunerDigitalMode, tag);
}

void TZnConfigPopup::ModeChosen(int tag) {
  if (!config_) return;
  config_->TunerDigitalMode = tag != 0;
  AnalogItem->setChecked(!config_->TunerDigitalMode);
  DigitalItem->setChecked(config_->TunerDigitalMode);
  // The signal is taken from the stored AntennaInput, not from the menu.
  emit TVInput(QString(), config_->TunerDigitalMode, config_->AntennaInput ? 1 : 0);
}
