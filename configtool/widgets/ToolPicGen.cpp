// toolpicgen: draws the configuration tool's pictures (menu and title-bar
// buttons in their normal and hover states, the title-bar filler, the
// separator, the fixed start picture, the editors' buttons and backgrounds,
// the preview keys and frame, the download mark) as PNG files, and writes the Qt
// resource list that puts them under ":/tool/<name>.png".
//
//   toolpicgen OUTDIR     writes OUTDIR/<name>.png and OUTDIR/toolpictures.qrc
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

const QColor kTealDeep(0x0B, 0x5E, 0x66);
const QColor kTeal(0x17, 0x88, 0x91);
const QColor kTealLight(0x34, 0xA6, 0xAD);
const QColor kMint(0x9C, 0xDB, 0xD9);
const QColor kOrange(0xF0, 0x8A, 0x24);
const QColor kWhite(0xFF, 0xFF, 0xFF);

using Pictures = std::map<QString, QImage>;

QFont KoreanFont(int pixelSize, bool bold = true) {
  QFont f;
  f.setFamilies({QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR")});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

QImage Transparent(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

void Start(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
}

// A menu button: a rounded tab with its caption; the hover picture is lit.
QImage MenuButton(const QString& caption, bool over) {
  QImage img = Transparent(150, 52);
  QPainter p(&img);
  Start(p);
  QLinearGradient g(0, 0, 0, 52);
  g.setColorAt(0, over ? kTealLight : kTeal);
  g.setColorAt(1, over ? kTeal : kTealDeep);
  p.setPen(QPen(over ? kOrange : kMint, over ? 3 : 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2, 2, 146, 48), 8, 8);
  p.setPen(kWhite);
  p.setFont(KoreanFont(18));
  p.drawText(QRect(0, 0, 150, 52), Qt::AlignCenter, caption);
  return img;
}

// A small title-bar button with a drawn symbol.
enum class Symbol { Help, Portal, Minimize, Close };
QImage SmallButton(Symbol symbol, bool over) {
  const int w = (symbol == Symbol::Help || symbol == Symbol::Portal) ? 84 : 28;
  QImage img = Transparent(w, 28);
  QPainter p(&img);
  Start(p);
  p.setPen(QPen(kMint, 1));
  p.setBrush(over ? kTealLight : kTealDeep);
  p.drawRoundedRect(QRectF(1, 1, w - 2, 26), 5, 5);
  p.setPen(QPen(over ? kOrange : kWhite, 2.5));
  switch (symbol) {
    case Symbol::Minimize: p.drawLine(QPointF(8, 19), QPointF(20, 19)); break;
    case Symbol::Close:
      p.drawLine(QPointF(8, 8), QPointF(20, 20));
      p.drawLine(QPointF(20, 8), QPointF(8, 20));
      break;
    case Symbol::Help:
    case Symbol::Portal:
      p.setFont(KoreanFont(13));
      p.drawText(QRect(0, 0, w, 28), Qt::AlignCenter,
                 symbol == Symbol::Help ? QStringLiteral("도움말") : QStringLiteral("포털 바로가기"));
      break;
  }
  return img;
}

QImage BarBack() {
  QImage img(8, 40, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, 40);
  g.setColorAt(0, kTeal);
  g.setColorAt(1, kTealDeep);
  p.fillRect(img.rect(), g);
  p.setPen(kMint);
  p.drawLine(0, 39, 7, 39);
  return img;
}

QImage ReBootBar() {
  QImage img = Transparent(6, 44);
  QPainter p(&img);
  p.fillRect(QRect(2, 2, 2, 40), kTealDeep);
  return img;
}

// The web start page's "download content" button.
QImage ChalgoButton(bool over) {
  QImage img = Transparent(180, 44);
  QPainter p(&img);
  Start(p);
  p.setPen(QPen(kWhite, 2));
  p.setBrush(over ? kOrange : QColor(0xD9, 0x6E, 0x0E));
  p.drawRoundedRect(QRectF(2, 2, 176, 40), 20, 20);
  p.setPen(kWhite);
  p.setFont(KoreanFont(16));
  p.drawText(QRect(0, 0, 180, 44), Qt::AlignCenter, QStringLiteral("콘텐츠 받기 ▶"));
  return img;
}

// The fixed start picture: fills the work area when the content service is
// not reachable.
QImage StartPicture() {
  QImage img(1000, 656, QImage::Format_RGB32);
  QPainter p(&img);
  Start(p);
  QLinearGradient g(0, 0, 0, 656);
  g.setColorAt(0, QColor(0xEE, 0xF7, 0xF7));
  g.setColorAt(1, QColor(0xD8, 0xEB, 0xEC));
  p.fillRect(img.rect(), g);
  // A screen with a waiting list and a media area, as a mark.
  const QRectF screen(330, 150, 340, 210);
  p.setPen(QPen(kTealDeep, 6));
  p.setBrush(kWhite);
  p.drawRoundedRect(screen, 12, 12);
  p.setPen(Qt::NoPen);
  p.setBrush(kTeal);
  for (int i = 0; i < 5; ++i) p.drawRoundedRect(QRectF(350, 172 + i * 34, 110, 22), 4, 4);
  p.setBrush(kTealLight);
  p.drawRoundedRect(QRectF(478, 172, 172, 160), 6, 6);
  QPainterPath tri;
  tri.moveTo(548, 220);
  tri.lineTo(590, 252);
  tri.lineTo(548, 284);
  tri.closeSubpath();
  p.setBrush(kWhite);
  p.drawPath(tri);
  p.setBrush(kTealDeep);
  p.drawRect(QRectF(480, 360, 40, 30));
  p.drawRoundedRect(QRectF(430, 388, 140, 10), 4, 4);
  p.setPen(kTealDeep);
  p.setFont(KoreanFont(34));
  p.drawText(QRect(0, 420, 1000, 60), Qt::AlignCenter, QStringLiteral("미르온 Media 환경설정"));
  p.setFont(KoreanFont(17, false));
  p.drawText(QRect(0, 480, 1000, 40), Qt::AlignCenter,
             QStringLiteral("위의 메뉴에서 채널, 스케줄, 화면 설정을 선택하세요."));
  return img;
}

// An editor button: lit (teal) while its side of the editor is the one in
// use, dim (grey) otherwise; the hover picture has an orange rim.
QImage SideButton(const QString& caption, int width, bool lit, bool over) {
  QImage img = Transparent(width, 26);
  QPainter p(&img);
  Start(p);
  p.setPen(QPen(over ? kOrange : (lit ? kTealDeep : QColor(0x9A, 0x9A, 0x9A)), over ? 2 : 1));
  p.setBrush(lit ? kTeal : QColor(0xDC, 0xDC, 0xDC));
  p.drawRoundedRect(QRectF(1, 1, width - 2, 24), 5, 5);
  p.setPen(lit ? kWhite : QColor(0x44, 0x44, 0x44));
  p.setFont(KoreanFont(12));
  p.drawText(QRect(0, 0, width, 26), Qt::AlignCenter, caption);
  return img;
}

// The channel editor's background with the side in use emphasised: the
// content side (0: left third) or the channel side (1: right third).
QImage EditorBack(int side) {
  QImage img(1000, 656, QImage::Format_RGB32);
  img.fill(QColor(0xF5, 0xF5, 0xF5));
  QPainter p(&img);
  Start(p);
  const QRectF left(4, 4, 318, 648), right(672, 4, 324, 648);
  p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1));
  p.setBrush(QColor(0xEC, 0xEC, 0xEC));
  p.drawRoundedRect(side == 0 ? right : left, 8, 8);
  p.setPen(QPen(kTealLight, 2));
  p.setBrush(QColor(0xE2, 0xF2, 0xF2));
  p.drawRoundedRect(side == 0 ? left : right, 8, 8);
  return img;
}

// The preview's keys: a drawn symbol on a round key.
enum class Key { Play, Stop, Previous, Next };
QImage PreviewKey(Key key, bool over) {
  QImage img = Transparent(40, 40);
  QPainter p(&img);
  Start(p);
  p.setPen(QPen(over ? kOrange : kMint, 2));
  p.setBrush(over ? kTealLight : kTealDeep);
  p.drawEllipse(QRectF(2, 2, 36, 36));
  p.setPen(Qt::NoPen);
  p.setBrush(kWhite);
  const auto triangle = [&p](double x, double dir) {
    QPainterPath t;
    t.moveTo(x, 12);
    t.lineTo(x + dir * 14, 20);
    t.lineTo(x, 28);
    t.closeSubpath();
    p.drawPath(t);
  };
  switch (key) {
    case Key::Play: triangle(15, 1); break;
    case Key::Stop: p.drawRect(QRectF(13, 13, 14, 14)); break;
    case Key::Previous:
      p.drawRect(QRectF(11, 12, 3, 16));
      triangle(28, -1);
      break;
    case Key::Next:
      triangle(12, 1);
      p.drawRect(QRectF(26, 12, 3, 16));
      break;
  }
  return img;
}

// The frame around the preview picture: a screen bezel.
QImage PreviewFrame() {
  QImage img = Transparent(330, 262);
  QPainter p(&img);
  Start(p);
  p.setPen(QPen(kTealDeep, 2));
  p.setBrush(QColor(0x2B, 0x2B, 0x2B));
  p.drawRoundedRect(QRectF(1, 1, 328, 260), 10, 10);
  p.fillRect(QRectF(15, 15, 300, 225), Qt::black);
  return img;
}

// The mark of a channel content whose video is not downloaded yet, drawn
// with an AND operation: white leaves the cell as it is, the arrow shows.
QImage DownloadMark() {
  QImage img(18, 14, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  Start(p);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x00, 0x33, 0xCC));
  p.drawRect(QRectF(7, 1, 4, 6));
  QPainterPath head;
  head.moveTo(3, 6);
  head.lineTo(15, 6);
  head.lineTo(9, 11);
  head.closeSubpath();
  p.drawPath(head);
  p.drawRect(QRectF(2, 12, 14, 2));
  return img;
}

Pictures DrawAll() {
  Pictures all;
  const struct {
    const char* name;
    const char* caption;
  } menu[] = {{"FTBMain", "처음 화면"}, {"FTBChal", "채널 설정"}, {"FTBSched", "스케줄 설정"},
              {"FTBView", "화면 설정"}, {"FTBEnd", "종료"}};
  for (const auto& m : menu) {
    all[QString::fromLatin1(m.name)] = MenuButton(QString::fromUtf8(m.caption), false);
    all[QString::fromLatin1(m.name) + QStringLiteral("Over")] = MenuButton(QString::fromUtf8(m.caption), true);
  }
  const struct {
    const char* name;
    Symbol symbol;
  } small[] = {{"FMainHelpBtn", Symbol::Help},
               {"FPeloLnk", Symbol::Portal},
               {"FMinBtn", Symbol::Minimize},
               {"FCloseBtn", Symbol::Close}};
  for (const auto& s : small) {
    all[QString::fromLatin1(s.name)] = SmallButton(s.symbol, false);
    all[QString::fromLatin1(s.name) + QStringLiteral("Over")] = SmallButton(s.symbol, true);
  }
  all[QStringLiteral("FMainBarBack")] = BarBack();
  all[QStringLiteral("FPanelReBootBar")] = ReBootBar();
  all[QStringLiteral("FChalgoBtn")] = ChalgoButton(false);
  all[QStringLiteral("FChalgoBtnOver")] = ChalgoButton(true);
  all[QStringLiteral("FStartPicture")] = StartPicture();

  // The editors' buttons: the content side's (search, all) and the channel
  // side's (new, save, delete, up, down, delete content), each in the
  // variant of either side being in use.
  const struct {
    const char* name;
    const char* caption;
    int width;
    int side;
  } editor[] = {{"FSearch", "검색", 60, 0}, {"FAll", "전체보기", 72, 0}, {"FAdd", "새로", 52, 1},
                {"FSave", "저장", 52, 1},   {"FDel", "삭제", 52, 1},       {"FUp", "▲ 위로", 64, 1},
                {"FDown", "▼ 아래로", 72, 1}, {"FDelCont", "빼기", 52, 1}};
  for (const auto& b : editor) {
    for (int side = 0; side < 2; ++side) {
      const QString name = QString::fromLatin1(b.name) + (side == 0 ? QStringLiteral("Left") : QStringLiteral("Right"));
      const QString caption = QString::fromUtf8(b.caption);
      all[name] = SideButton(caption, b.width, side == b.side, false);
      all[name + QStringLiteral("Over")] = SideButton(caption, b.width, side == b.side, true);
    }
  }
  all[QStringLiteral("FLeftBack")] = EditorBack(0);
  all[QStringLiteral("FRightBack")] = EditorBack(1);
  const struct {
    const char* name;
    Key key;
  } keys[] = {{"FPlay", Key::Play}, {"FStop", Key::Stop}, {"FPrevPlay", Key::Previous}, {"FNextPlay", Key::Next}};
  for (const auto& k : keys) {
    all[QString::fromLatin1(k.name)] = PreviewKey(k.key, false);
    all[QString::fromLatin1(k.name) + QStringLiteral("Over")] = PreviewKey(k.key, true);
  }
  all[QStringLiteral("FAddCont")] = SideButton(QStringLiteral("방송편성 ▶"), 96, true, false);
  all[QStringLiteral("FAddContOver")] = SideButton(QStringLiteral("방송편성 ▶"), 96, true, true);
  all[QStringLiteral("FQCont")] = SideButton(QStringLiteral("컨텐츠 문의"), 96, true, false);
  all[QStringLiteral("FQContOver")] = SideButton(QStringLiteral("컨텐츠 문의"), 96, true, true);
  all[QStringLiteral("FPreviewScr")] = PreviewFrame();
  all[QStringLiteral("DOWNLOAD")] = DownloadMark();
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: toolpicgen OUTDIR\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(outDir)) return 1;
  QFile qrc(outDir + QStringLiteral("/toolpictures.qrc"));
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  QTextStream out(&qrc);
  out << "<RCC>\n  <qresource prefix=\"/tool\">\n";
  for (const auto& [name, image] : DrawAll()) {
    const QString file = name + QStringLiteral(".png");
    if (!image.save(outDir + QLatin1Char('/') + file)) {
      std::fprintf(stderr, "toolpicgen: cannot write %s\n", qPrintable(file));
      return 1;
    }
    out << "    <file>" << file << "</file>\n";
  }
  out << "  </qresource>\n</RCC>\n";
  return 0;
}
