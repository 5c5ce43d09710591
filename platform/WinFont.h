#pragma once
// A font as the clinic's settings describe it: face, size in points, colour
// and styles. Sizes become pixels at 96 dpi (px = round(pt * 96 / 72)) so that
// every layout rule works out the same on any screen.
#include <QFont>
#include <QString>

#include "platform/WinColor.h"

struct TZnFont {
  QString Name = QStringLiteral("굴림");
  int Size = 9;  // points
  TColor Color = clBlack;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  // |Height| of the Windows font: the pixel size at 96 dpi.
  int PixelHeight() const { return PointsToPixels(Size); }
  QFont ToQFont() const;
  // The same font at another point size.
  TZnFont WithSize(int points) const {
    TZnFont f = *this;
    f.Size = points;
    return f;
  }
  bool operator==(const TZnFont&) const = default;

  static TZnFont Make(const QString& name, int size, TColor color, bool bold) {
    TZnFont f;
    f.Name = name;
    f.Size = size;
    f.Color = color;
    f.Bold = bold;
    return f;
  }

  static int PointsToPixels(int points);
};

namespace KoreanFonts {

// Maps "굴림", "돋움" (and Gulim, Dotum) to the installed Korean fonts. Call
// once at start, after the application object exists.
void InstallSubstitutes();

}  // namespace KoreanFonts
