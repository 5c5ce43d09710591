#include "mediacontrol/ZnConfigPopup.h"

#include <QActionGroup>

#include "devices/ZnConfig.h"

TZnConfigPopup::TZnConfigPopup(QWidget* parent) : QMenu(parent) {
  SizeMenu = Group(QStringLiteral("화면 크기(&S)"),
                   {{QStringLiteral("창 크기에 맞춰 확대"), 0}, {QStringLiteral("입력된 해상도로 보기"), 1}},
                   &TZnConfigPopup::SizeChosen);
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
                     nullptr);
  ReceptionMenu = Group(QStringLiteral("TV 수신 모드 선택(&M)"),
                        {{QStringLiteral("아날로그 모드"), 0}, {QStringLiteral("디지털 모드"), 1}}, nullptr);
  addSeparator();
  SetupItem = addAction(QStringLiteral("장치 설정(&O)"), this, &TZnConfigPopup::DeviceSetup);
  FillTVItems(nullptr);
}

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
  for (QAction* action : SizeMenu->actions()) action->setChecked(action->data().toInt() == int(config_->FixScreenSize));
  RatioMenu->setEnabled(!config_->FixScreenSize);
}

void TZnConfigPopup::FillTVItems(TZnMediaPlayer* tvPlayer) {
  InputMenu->clear();
  // The TV player and the device setup dialog come with the TV mode.
  const bool tv = tvPlayer != nullptr;
  InputMenu->setEnabled(tv && !InputMenu->isEmpty());
  SignalMenu->setEnabled(tv);
  ReceptionMenu->setEnabled(false);
  SetupItem->setEnabled(false);
}
