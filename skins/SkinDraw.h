#pragma once
// What the units of skingen share: the palette, the status marks, the map of
// pictures, the drawing helpers and icons, the call popup's geometry, and the
// drawers of each group of pictures.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <array>
#include <map>

namespace skingen {

// ---------------------------------------------------------------- palette

namespace Ink {
inline const QColor White(0xFF, 0xFF, 0xFF);
inline const QColor TealDeep(0x0B, 0x5E, 0x66);   // outer title bar, bottom
inline const QColor TealDark(0x0F, 0x6F, 0x78);   // room footer, outer borders
inline const QColor Teal(0x17, 0x88, 0x91);       // room header
inline const QColor TealLight(0x34, 0xA6, 0xAD);  // highlights on teal
inline const QColor Mint(0x9C, 0xDB, 0xD9);       // thin accent lines on teal
inline const QColor BandTop(0xEE, 0xF7, 0xF7);    // light header band of the area frames
inline const QColor BandBottom(0xD8, 0xEB, 0xEC);
inline const QColor Border(0xDC, 0xEB, 0xEC);     // side and bottom borders of the area frames
inline const QColor Outline(0xAE, 0xCC, 0xCF);    // 1-pixel outlines
inline const QColor TitleInk(0x0D, 0x5C, 0x64);   // dark teal text on light bands
inline const QColor NameInk(0x01, 0x33, 0x9A);    // the popup's patient-name colour
}  // namespace Ink

// Status marks: the short word and its colour, in status order 1..5.
struct StatusMark {
  const char* file;
  const char* word;
  QColor top, bottom;
};
inline const std::array<StatusMark, 5> kStatusMarks = {{
    {"waitinglist_jinryo.bmp", "진료", QColor(0x3B, 0xAE, 0x6A), QColor(0x25, 0x8E, 0x50)},  // in treatment
    {"waitinglist_eunggb.bmp", "응급", QColor(0xF0, 0x5A, 0x45), QColor(0xD3, 0x3A, 0x2C)},  // emergency
    {"waitinglist_kumsa.bmp", "검사", QColor(0xA5, 0x5B, 0x48), QColor(0x84, 0x40, 0x33)},   // examination
    {"waitinglist_yeyak.bmp", "예약", QColor(0x43, 0x83, 0xE0), QColor(0x2A, 0x63, 0xC2)},   // reservation
    {"waitinglist_hold.bmp", "보류", QColor(0x9B, 0xA3, 0xAA), QColor(0x7C, 0x85, 0x8D)},    // on hold
}};

// All pictures, keyed by their path below the output folder.
using Skin = std::map<QString, QImage>;

// ---------------------------------------------------------------- helpers

QImage Canvas(int w, int h, const QColor& fill = Ink::White);
QFont KoreanFont(int pixelSize, bool bold = true);
void StartPainter(QPainter& p);
QLinearGradient Vertical(qreal y0, qreal y1, const QColor& top, const QColor& bottom);
// A rounded shape whose corners are rounded only where asked.
QPainterPath RoundedPath(const QRectF& r, qreal radius, bool roundTop, bool roundBottom);
// Text drawn with its top-left corner at (x, y), the way the panel writes text.
void TextAt(QPainter& p, qreal x, qreal y, const QString& text);

// ---------------------------------------------------------------- icons

void DrawCrossIcon(QPainter& p, const QRectF& r, const QColor& tile, const QColor& cross);
void DrawPlayIcon(QPainter& p, const QRectF& r, const QColor& ink);
void DrawPersonIcon(QPainter& p, const QRectF& r, const QColor& ink);
void DrawSpeakerIcon(QPainter& p, const QPointF& c, qreal u, const QColor& ink);

// ---------------------------------------------------------------- call popup

// Geometry of the call popup at its default size, as the panel draws it.
struct PopupLayout {
  int w = 546, h = 114;
  int textLeft() const { return w * 23 / 100; }
  int nameTop() const { return h * 19 / 100; }
  int namePx() const { return h * 35 / 100; }
  int text01Top() const { return nameTop() + h * 7 / 100; }
  int roomTop() const { return h * 64 / 100; }
  int roomPx() const { return h * 22 / 100; }
  int text02Top() const { return roomTop() - h * 3 / 100; }
};

inline const QColor kPopupPaper(0xFF, 0xFF, 0xFF);  // flat behind the text: the text pictures are pasted on it

// ---------------------------------------------------------------- the pictures

// Window, area and advert frames, the room window's pictures and the ticker's
// background (SkinFrames.cpp).
void OuterFrame(Skin& skin);
void MediaFrame(Skin& skin);
void WaitFrame(Skin& skin);
void AdvertFrame(Skin& skin);
void RoomBands(Skin& skin);
void OrderMark(Skin& skin);
void StatusMarks(Skin& skin);
void TickerBack(Skin& skin);
// The call popup's background and text pictures (SkinPopup.cpp).
void PopupBack(Skin& skin);
void PopupTexts(Skin& skin);
// The media controller's pictures (SkinController.cpp).
void FileBar(Skin& skin);
void Controller(Skin& skin);

// The pictures laid out on a mock 1920 x 1080 screen (SkinPreview.cpp).
QImage Preview(const Skin& skin, bool titles, int waitW);

}  // namespace skingen
