/*
 * Fills a skin with its default fonts and patient colours; the constructor calls it, so each new
 * skin starts from these values and compares equal to any reset skin.
 */
#include "waitdisplay/WQSkin.h"

TWQSkin::TWQSkin() { SetDefaults(); }

void TWQSkin::SetDefaults() {
  RoomNameFont = TZnFont::Make(QStringLiteral("돋움"), 20, clWhite, true);
  ListFont = TZnFont::Make(QStringLiteral("돋움"), 18, clBlack, true);
  CountFont = TZnFont::Make(QStringLiteral("굴림"), 22, clWhite, true);
  AdvertFont = TZnFont::Make(QStringLiteral("돋움"), 28, clWhite, true);
  TreatmentColor = 0x008000;
  EmergencyColor = 0x0000FF;
  ExamineColor = 0x000080;
  ReservationColor = 0xFF0000;
}
