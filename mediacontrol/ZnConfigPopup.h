#pragma once
// The popup menu of the video window: screen size (fill the area, or the
// video's own resolution) and aspect ratio, and the TV items (video input,
// signal, reception mode) and the device setup, which stay disabled while
// there is no TV player.
#include <QMenu>

class TZnConfig;
class TZnMediaPlayer;

class TZnConfigPopup : public QMenu {
  Q_OBJECT

 public:
  explicit TZnConfigPopup(QWidget* parent = nullptr);

  void SetConfig(TZnConfig* config) { config_ = config; }
  // Checks the items of the settings' size and ratio; the ratios only
  // apply when the video fills the area.
  void UpdateChecks();
  // The TV items for the TV mode's player; without one they are disabled.
  void FillTVItems(TZnMediaPlayer* tvPlayer);

  QMenu* SizeMenu = nullptr;
  QMenu* RatioMenu = nullptr;
  QMenu* InputMenu = nullptr;
  QMenu* SignalMenu = nullptr;
  QMenu* ReceptionMenu = nullptr;
  QAction* SetupItem = nullptr;

 signals:
  // A size or ratio was chosen (and stored in the settings).
  void ViewChanged();
  void DeviceSetup();

 private:
  QMenu* Group(const QString& title, const QList<std::pair<QString, int>>& items, void (TZnConfigPopup::*chosen)(int));
  void SizeChosen(int tag);
  void RatioChosen(int tag);

  TZnConfig* config_ = nullptr;
};
