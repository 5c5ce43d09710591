#include "waitdisplay/WQSkin.h"

namespace {

TZnFont BoldFont(const QString& name, int size, TColor color) {
  TZnFont f;
  f.Name = name;
  f.Size = size;
  f.Color = color;
  f.Bold = true;
  return f;
}

}  // namespace

TWQSkin::TWQSkin() { SetDefaults(); }

void TWQSkin::SetDefaults() {
  RoomNameFont = BoldFont(QStringLiteral("돋움"), 20, clWhite);
  ListFont = BoldFont(QStringLiteral("돋움"), 18, clBlack);
  CountFont = BoldFont(QStringLiteral("굴림"), 22, clWhite);
  AdvertFont = BoldFont(QStringLiteral("돋움"), 28, clWhite);
  TreatmentColor = 0x008000;
  EmergencyColor = 0x0000FF;
  ExamineColor = 0x000080;
  ReservationColor = 0xFF0000;
}
