#pragma once
// The skin record: four fonts and four patient colours. The configuration
// tool saves it to and loads it from skin files; the panel does not use it.
#include "platform/WinColor.h"
#include "platform/WinFont.h"

struct TWQSkin {
  TWQSkin();
  // Back to the skin's own defaults.
  void SetDefaults();

  TZnFont RoomNameFont;  // room name: "돋움" 20 pt white bold
  TZnFont ListFont;      // patient list: "돋움" 18 pt black bold
  TZnFont CountFont;     // patient count: "굴림" 22 pt white bold
  TZnFont AdvertFont;    // advert: "돋움" 28 pt white bold
  TColor TreatmentColor;    // $008000
  TColor EmergencyColor;    // $0000FF
  TColor ExamineColor;      // $000080
  TColor ReservationColor;  // $FF0000

  bool operator==(const TWQSkin&) const = default;
};
