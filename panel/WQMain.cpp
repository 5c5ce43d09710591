#include "panel/WQMain.h"

#include <QPalette>

TFrmWQMain::TFrmWQMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("미르온 Media"));
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  setAutoFillBackground(true);
}

void TFrmWQMain::BringToFront() {
  if (isMinimized()) showNormal();
  showFullScreen();
  raise();
  activateWindow();
}
