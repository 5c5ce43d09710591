#include "alerts/ShowAlert.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/WinColor.h"

namespace {

constexpr TColor kNameColor = 0x9A3301;
constexpr TColor kRoomColor = 0xCD6700;
constexpr int kClientWidth = 546, kClientHeight = 114;

QList<TFrmShowAlert*>& Popups() {
  static QList<TFrmShowAlert*> popups;
  return popups;
}

// A skin picture as opaque RGB (pictures are copied without transparency);
// a missing or unreadable file gives an empty image.
QImage LoadPicture(const QString& folder, const char* name) {
  const QString file = Paths::Resolve(folder + QLatin1String(name));
  if (!QFileInfo(file).isFile()) return QImage();
  QImage image(file);
  return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

QFont KoreanBold(int pixels) {
  QFont font(QStringLiteral("돋움"));
  font.setBold(true);
  // The smallest window (5 x 5) still gives 1 pixel; the guard keeps Qt quiet.
  font.setPixelSize(std::max(1, pixels));
  return font;
}

// Writes text with its cell's top-left corner at `at`.
void TextOut(QPainter& p, QPoint at, const QString& text) {
  p.drawText(QPoint(at.x(), at.y() + p.fontMetrics().ascent()), text);
}

}  // namespace

// A call popup is a frameless topmost tool window (no taskbar entry, stacked
// by the window manager); in sizing mode the window has a caption, a system
// menu and a sizing frame, and stays on top as well.
TFrmShowAlert::TFrmShowAlert(QWidget* owner, bool sizingMode, const QString& skinFolder)
    : QWidget(owner, sizingMode ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                      Qt::WindowStaysOnTopHint
                                : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Timer(new QTimer(this)),
      sizingMode_(sizingMode) {
  setWindowTitle(QStringLiteral("창의 크기를 조절합니다. 조절된 크기로 디스플레이 될 것입니다."));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(clSilver));
  palette.setColor(QPalette::WindowText, ToQColor(clYellow));
  setPalette(palette);
  setAutoFillBackground(true);
  QFont formFont = font();
  formFont.setFamily(QStringLiteral("돋움"));
  formFont.setBold(true);
  setFont(formFont);
  setMinimumSize(5, 5);
  resize(kClientWidth, kClientHeight);
  if (!sizingMode_) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing a popup never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
  }
  Timer->setInterval(0);
  connect(Timer, &QTimer::timeout, this, &TFrmShowAlert::TimerTimer);

  skinFolder_ = skinFolder.isEmpty() ? Folders::Executable() + QStringLiteral("/skin/") : skinFolder;
  if (!skinFolder_.endsWith(QLatin1Char('/'))) skinFolder_ += QLatin1Char('/');
  FormCreate();

  if (!sizingMode_) {
    QList<TFrmShowAlert*>& popups = Popups();
    if (!popups.isEmpty()) {
      const TFrmShowAlert* last = popups.last();
      move(last->x(), FindFreeTop(last->height()));
      centreOnShow_ = false;
    }
    popups.append(this);
  }
}

TFrmShowAlert::~TFrmShowAlert() {
  // FormDestroy: the images go with the object.
  Popups().removeAll(this);
}

void TFrmShowAlert::FormCreate() {
  back_ = LoadPicture(skinFolder_, "callwin_back.bmp");
  text01_ = LoadPicture(skinFolder_, "callwin_text01.bmp");
  text02_ = LoadPicture(skinFolder_, "callwin_text02.bmp");
  FormResize();
}

void TFrmShowAlert::SetPatientName(const QString& name) {
  patientName_ = name;
  update();
}

void TFrmShowAlert::SetRoomName(const QString& name) {
  roomName_ = name;
  update();
}

void TFrmShowAlert::SetTimerInterval(int ms) { Timer->setInterval(std::max(0, ms)); }

void TFrmShowAlert::TimerTimer() {
  Timer->stop();
  close();
}

const QList<TFrmShowAlert*>& TFrmShowAlert::OpenPopups() { return Popups(); }

int TFrmShowAlert::FindFreeTop(int h) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  const int base = (screenHeight - h) / 2;
  const auto taken = [](int top) {
    return std::any_of(Popups().cbegin(), Popups().cend(), [top](const TFrmShowAlert* p) { return p->y() == top; });
  };
  for (int i = 0; i <= 10; ++i) {
    if (!taken(base + i * (h + 4))) return base + i * (h + 4);
    if (!taken(base - i * (h + 4))) return base - i * (h + 4);
  }
  return base;
}

QFont TFrmShowAlert::NameFont() const { return KoreanBold(NameFontPixels()); }
QFont TFrmShowAlert::RoomFont() const { return KoreanBold(RoomFontPixels()); }
QString TFrmShowAlert::RoomLine() const { return roomName_ + QStringLiteral("(으)로"); }

QRect TFrmShowAlert::PictureRect(const QImage& picture, QPoint at) const {
  if (back_.width() <= 0 || back_.height() <= 0 || picture.isNull()) return QRect();
  return QRect(at, QSize(picture.width() * width() / back_.width(), picture.height() * height() / back_.height()));
}

QRect TFrmShowAlert::Text01Rect() const {
  const int nameWidth = QFontMetrics(NameFont()).horizontalAdvance(patientName_);
  const QPoint name = NamePoint();
  return PictureRect(text01_, QPoint(name.x() + nameWidth + width() / 100, name.y() + height() * 7 / 100));
}

QRect TFrmShowAlert::Text02Rect() const {
  const int lineWidth = QFontMetrics(RoomFont()).horizontalAdvance(RoomLine());
  const QPoint room = RoomPoint();
  return PictureRect(text02_, QPoint(room.x() + lineWidth + width() / 100, room.y() - height() * 3 / 100));
}

void TFrmShowAlert::FormResize() {
  if (!sizingMode_) {
    // Rounded rectangle (0, 0)-(W + 1, H + 1) with a corner ellipse of
    // H * 18 / 100 across.
    const qreal radius = CornerDiameter() / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), radius, radius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
  update();
}

void TFrmShowAlert::FormShow() {
  // A timer of interval 0 never fires, as a window timer would not.
  if (!sizingMode_ && Timer->interval() > 0) Timer->start();
}

void TFrmShowAlert::FormPaint() {
  if (back_.width() <= 0) return;  // only the window's silver shows
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.drawImage(rect(), back_);

  p.setFont(NameFont());
  p.setPen(ToQColor(kNameColor));
  TextOut(p, NamePoint(), patientName_);
  const QRect text01 = Text01Rect();
  if (!text01.isEmpty()) p.drawImage(text01, text01_);

  p.setFont(RoomFont());
  p.setPen(ToQColor(kRoomColor));
  TextOut(p, RoomPoint(), RoomLine());
  const QRect text02 = Text02Rect();
  if (!text02.isEmpty()) p.drawImage(text02, text02_);
}

void TFrmShowAlert::paintEvent(QPaintEvent*) { FormPaint(); }

void TFrmShowAlert::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TFrmShowAlert::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (centreOnShow_) {
    // Centred on the owner's screen (else the primary one) the first time.
    centreOnShow_ = false;
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->geometry();
      move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
  }
  FormShow();
}

void TFrmShowAlert::closeEvent(QCloseEvent* event) {
  // FormClose: a call popup frees itself (WA_DeleteOnClose); in sizing mode
  // the window is only hidden.
  Timer->stop();
  event->accept();
}

void TFrmShowAlert::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
