/*
 * Turns the stored font description into a QFont sized in pixels, and maps the Windows Korean
 * faces to a Korean font installed here.
 */
#include "platform/WinFont.h"

#include <QFontDatabase>
#include <cmath>

int TZnFont::PointsToPixels(int points) {
  // Uses 96 dpi: 12 points gives 12*96/72 = 16 px. The sign is dropped, so -9 gives 12.
  return static_cast<int>(std::lround(std::abs(points) * 96.0 / 72.0));
}

QFont TZnFont::ToQFont() const {
  QFont f(Name);
  // Clamped to at least 1 because a pixel size of 0 or less is not valid.
  f.setPixelSize(std::max(1, PixelHeight()));
  f.setBold(Bold);
  f.setItalic(Italic);
  f.setUnderline(Underline);
  f.setStrikeOut(StrikeOut);
  return f;
}

namespace KoreanFonts {

void InstallSubstitutes() {
  // The first installed of these stands in for the Windows Korean faces.
  const QStringList candidates = {QStringLiteral("NanumGothic"), QStringLiteral("Nanum Gothic"),
                                  QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans KR")};
  const QStringList families = QFontDatabase::families();
  QStringList installed;
  for (const QString& c : candidates)
    if (families.contains(c, Qt::CaseInsensitive)) installed << c;
  // With no candidate installed, no substitutions are made and the Windows names resolve as Qt
  // decides.
  if (installed.isEmpty()) return;
  // Each face gets every installed candidate, in preference order, as fallbacks.
  for (const QString& face : {QStringLiteral("굴림"), QStringLiteral("돋움"), QStringLiteral("Gulim"),
                              QStringLiteral("Dotum"), QStringLiteral("굴림체"), QStringLiteral("돋움체")})
    QFont::insertSubstitutions(face, installed);
}

}  // namespace KoreanFonts
