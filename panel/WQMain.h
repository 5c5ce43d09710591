#pragma once
// The panel's main window. For now it is the full-screen frame in which the
// waiting display and the media area will be placed.
#include <QWidget>

class TFrmWQMain : public QWidget {
 public:
  explicit TFrmWQMain(QWidget* parent = nullptr);

  // Brings the window to the front in its normal (full-screen) state, as
  // asked by a second start of the panel.
  void BringToFront();
};
