#pragma once
// The popup menu of the video window: screen size (fill the area, or the
// video's own resolution) and aspect ratio; in TV mode the video input, the
// TV signal (cable or antenna) and the reception mode; the device setup.
#include <QMenu>

class TZnConfig;
class TZnTVPlayer;

class TZnConfigPopup : public QMenu {
  Q_OBJECT

 public:
  explicit TZnConfigPopup(QWidget* parent = nullptr);

  void SetConfig(TZnConfig* config) { config_ = config; }
  // Checks the items of the settings' size and ratio; the ratios only
  // apply when the video fills the area.
  void UpdateChecks();
  // The TV items for the TV mode's player; without one they are disabled.
  void FillTVItems(TZnTVPlayer* tvPlayer);

  QMenu* SizeMenu = nullptr;
  QMenu* RatioMenu = nullptr;
  QMenu* InputMenu = nullptr;
  QMenu* SignalMenu = nullptr;
  QAction* CableItem = nullptr;
  QAction* AntennaItem = nullptr;
  QMenu* ReceptionMenu = nullptr;
  QAction* AnalogItem = nullptr;
  QAction* DigitalItem = nullptr;
  QAction* SetupItem = nullptr;

 signals:
  // A size or ratio was chosen (and stored in the settings).
  void ViewChanged();
  void DeviceSetup();
  // A video input (by name; empty: none), the reception mode and the signal
  // (1 antenna, 0 cable) were chosen.
  void TVInput(const QString& input, bool digital, int antenna);

 private:
  QMenu* Group(const QString& title, const QList<std::pair<QString, int>>& items, void (TZnConfigPopup::*chosen)(int));
  void SizeChosen(int tag);
  void RatioChosen(int tag);
  void InputChosen(QAction* item);
  void SignalChosen(int tag);
  void ModeChosen(int tag);

  TZnConfig* config_ = nullptr;
};
