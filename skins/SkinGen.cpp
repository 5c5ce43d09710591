// skingen: draws the panel's default skin pictures and writes them as 24-bit
// BMP files below an output folder:
//
//   skingen OUTDIR                 writes OUTDIR/skin/*.bmp, OUTDIR/skin/media/*.jpg and
//                                  OUTDIR/adv/banner_back.bmp
//   skingen [OUTDIR] --preview PNG also lays the pictures out on a mock 1920 x 1080 screen
//   (--no-titles shows the window with its titles hidden, --wait-width N sets the
//   waiting area's width, 480 unless given)
//
// The pictures are drawn by SkinFrames.cpp (window, areas, room window,
// ticker), SkinPopup.cpp (call popup) and SkinController.cpp (media
// controller) with the helpers of SkinDraw; SkinPreview.cpp lays them out.
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

#include "SkinDraw.h"

using namespace skingen;

namespace {

Skin DrawAll() {
  Skin skin;
  OuterFrame(skin);
  MediaFrame(skin);
  WaitFrame(skin);
  AdvertFrame(skin);
  RoomBands(skin);
  OrderMark(skin);
  StatusMarks(skin);
  TickerBack(skin);
  PopupBack(skin);
  PopupTexts(skin);
  FileBar(skin);
  Controller(skin);
  return skin;
}

bool WriteAll(const Skin& skin, const QString& outDir) {
  bool ok = true;
  for (const auto& [path, img] : skin) {
    const QString file = QDir(outDir).filePath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // RGB888 makes Qt write a plain 24-bit BMP; the controller's pictures are JPEG.
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    // Written beside and renamed over the old picture: the build draws the
    // skin again while panels of a test or benchmark run may be reading it,
    // and none of them must find half a picture.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        !img.convertToFormat(QImage::Format_RGB888).save(&out, jpeg ? "JPG" : "BMP", jpeg ? 95 : -1) ||
        !out.commit()) {
      std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file));
      ok = false;
    }
  }
  return ok;
}

int Usage() {
  std::fprintf(stderr, "usage: skingen [OUTDIR] [--preview FILE.png [--no-titles] [--wait-width N]]\n"
                       "       (OUTDIR, --preview or both)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs an application object; the offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QString outDir, preview;
  bool titles = true;
  int waitWidth = 480;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--preview") && i + 1 < args.size())
      preview = args[++i];
    else if (args[i] == QLatin1String("--no-titles"))
      titles = false;
    else if (args[i] == QLatin1String("--wait-width") && i + 1 < args.size() && args[i + 1].toInt() >= 40)
      waitWidth = args[++i].toInt();
    else if (!args[i].startsWith(QLatin1String("--")) && outDir.isEmpty())
      outDir = args[i];
    else
      return Usage();
  }
  if (outDir.isEmpty() && preview.isEmpty()) return Usage();

  const QFontInfo used(KoreanFont(20));
  if (!used.family().contains(QLatin1String("Nanum")) && !used.family().contains(QLatin1String("CJK")))
    std::fprintf(stderr, "skingen: warning: no Korean font found (got \"%s\"); install fonts-nanum\n",
                 qPrintable(used.family()));

  const Skin skin = DrawAll();
  if (!outDir.isEmpty() && !WriteAll(skin, outDir)) return 1;
  if (!preview.isEmpty() && !Preview(skin, titles, waitWidth).save(preview)) {
    std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(preview));
    return 1;
  }
  return 0;
}
