#pragma once
// The call popup: a borderless, topmost window that shows the called
// patient's name and "<room>(으)로" over the skin pictures for a few seconds.
// Popups open at the same time are stacked so that they do not cover each
// other. In sizing mode the same window is an ordinary titled, resizable
// window with which the configuration tool lets the user choose the size.
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;

class TFrmShowAlert : public QWidget {
 public:
  // skinFolder: the folder holding "callwin_back.bmp", "callwin_text01.bmp"
  // and "callwin_text02.bmp"; empty means the "skin" folder beside the
  // program. A call popup (sizingMode false) is placed below or above the
  // popups already open and frees itself when it closes.
  explicit TFrmShowAlert(QWidget* owner, bool sizingMode = false, const QString& skinFolder = QString());
  ~TFrmShowAlert() override;

  bool SizingMode() const { return sizingMode_; }

  const QString& PatientName() const { return patientName_; }
  void SetPatientName(const QString& name);
  const QString& RoomName() const { return roomName_; }
  void SetRoomName(const QString& name);
  // How long a call popup stays open once shown; 0 keeps it open.
  void SetTimerInterval(int ms);

  // Closes a call popup when its time is up; idle until the popup is shown.
  QTimer* const Timer;
  void TimerTimer();

  // Every call popup from its creation to its destruction, oldest first.
  static const QList<TFrmShowAlert*>& OpenPopups();
  // The Top for a new popup below or above the open ones; h is the height
  // of the last open popup.
  static int FindFreeTop(int h);

  // Layout at the current client size (W x H), as painted.
  int CornerDiameter() const { return height() * 18 / 100; }
  int NameFontPixels() const { return height() * 35 / 100; }
  int RoomFontPixels() const { return height() * 22 / 100; }
  QFont NameFont() const;
  QFont RoomFont() const;
  // The room line as written: the room followed by "(으)로".
  QString RoomLine() const;
  // Top-left corners of the text cells.
  QPoint NamePoint() const { return QPoint(width() * 23 / 100, height() * 19 / 100); }
  QPoint RoomPoint() const { return QPoint(width() * 23 / 100, height() * 64 / 100); }
  // Where the two text pictures are drawn, scaled like the background; empty
  // without a background or without the picture.
  QRect Text01Rect() const;
  QRect Text02Rect() const;
  // The folder the pictures were loaded from (with a trailing slash).
  const QString& SkinFolder() const { return skinFolder_; }
  bool HasBackground() const { return back_.width() > 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  void FormResize();
  void FormShow();
  void FormPaint();
  QRect PictureRect(const QImage& picture, QPoint at) const;

  bool sizingMode_;
  // A call popup is centred on its first showing unless it was stacked.
  bool centreOnShow_ = true;
  QString skinFolder_;
  QString patientName_, roomName_;
  QImage back_, text01_, text02_;
};
