/*
 * Builds and runs the frameless name dialog. The constructor lays out fixed geometry and takes
 * button pictures from the shared image pool, drawing plain captioned ones when the pool lacks
 * them. Every button and the Enter key accept or reject through RunGuarded. AskName asks a
 * process-wide answerer when one is set; otherwise it centers the dialog and runs it modally. The
 * mouse handlers share dragging_ and dragOffset_ so the top bar drags the window.
 */
#include "configtool/editors/frmCustCondiName.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/frmImagePool.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBox.h"

TCustCondiName* CustCondiName = nullptr;

namespace {
// Shared by every dialog in the process; as a static local it is built on first use.
std::function<QString(const QString&, const QString&)>& Answerer() {
  static std::function<QString(const QString&, const QString&)> answerer;
  return answerer;
}
// A plain picture with a caption, used when the pool lacks the named one.
QPixmap PlainButton(const QString& caption, QColor color) {
  QPixmap p(80, 28);
  p.fill(color);
  QPainter painter(&p);
  painter.setPen(Qt::white);
  painter.drawText(p.rect(), Qt::AlignCenter, caption);
  return p;
}
}  // namespace

void TCustCondiName::SetAnswerer(std::function<QString(const QString&, const QString&)> answerer) {
  Answerer() = std::move(answerer);
}

TCustCondiName::TCustCondiName(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CustCondiName"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(314, 121);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
  setPalette(pal);
  // The rounded window (9 x 9 corners); Qt releases the region with the window.
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, 314, 121), 4.5, 4.5);
  setMask(QRegion(path.toFillPolygon().toPolygon()));

  Label3 = new QLabel(QStringLiteral("입력"), this);
  Label3->setGeometry(28, 6, 250, 20);
  Label1 = new QLabel(QStringLiteral("채널명"), this);
  Label1->setGeometry(28, 44, 70, 22);
  edCustCondiName = new QLineEdit(this);
  edCustCondiName->setGeometry(100, 44, 190, 22);
  edCustCondiName->setMaxLength(50);
  btnOk = new TImageButton(this);
  btnCancel = new TImageButton(this);
  imgClose = new TImageButton(this);
  const QPixmap ok = PoolPicture(QStringLiteral("FOkBtn"));
  const QPixmap cancel = PoolPicture(QStringLiteral("FCancelBtn"));
  // Normal and hover pictures come as a pair. When FOkBtn is missing both are plain, in two
  // shades, and FOkBtnOver is only read when FOkBtn exists.
  btnOk->SetPictures(ok.isNull() ? PlainButton(QStringLiteral("확인"), QColor(0x3A, 0x6E, 0xA5)) : ok,
                     ok.isNull() ? PlainButton(QStringLiteral("확인"), QColor(0x4F, 0x8F, 0xD0))
                                 : PoolPicture(QStringLiteral("FOkBtnOver")));
  btnCancel->SetPictures(cancel.isNull() ? PlainButton(QStringLiteral("취소"), QColor(0x80, 0x80, 0x80)) : cancel,
                         cancel.isNull() ? PlainButton(QStringLiteral("취소"), QColor(0xA0, 0xA0, 0xA0))
                                         : PoolPicture(QStringLiteral("FCancelBtnOver")));
  QPixmap close(16, 16);
  close.fill(Qt::transparent);
  {
    QPainter painter(&close);
    painter.setPen(QPen(Qt::darkGray, 2));
    painter.drawLine(3, 3, 12, 12);
    painter.drawLine(12, 3, 3, 12);
  }
  imgClose->SetPictures(close, close);
  // The buttons sit either side of x 157 with a 4-pixel gap each, 12 pixels above the bottom; for
  // example, an 80-wide OK button goes to x 73.
  btnOk->move(157 - btnOk->width() - 4, 121 - btnOk->height() - 12);
  btnCancel->move(161, 121 - btnCancel->height() - 12);
  imgClose->move(314 - 24, 6);
  // Each handler runs inside RunGuarded, labelled by the form and control name.
  btnOk->OnClick = [this](QObject*) { RunGuarded(QStringLiteral("TCustCondiName.btnOk"), [this] { accept(); }); };
  btnCancel->OnClick = [this](QObject*) { RunGuarded(QStringLiteral("TCustCondiName.btnCancel"), [this] { reject(); }); };
  imgClose->OnClick = [this](QObject*) { RunGuarded(QStringLiteral("TCustCondiName.imgClose"), [this] { reject(); }); };
  connect(edCustCondiName, &QLineEdit::returnPressed, this,
          [this] { RunGuarded(QStringLiteral("TCustCondiName.Enter"), [this] { accept(); }); });
}

QPixmap TCustCondiName::PoolPicture(const QString& name) const {
  TImagePool& pool = TImagePool::Instance();
  return pool.Has(name) ? pool.Picture(name) : QPixmap();
}

void TCustCondiName::AskName(QString& name, const QString& title, const QString& label) {
  name.clear();
  // When both are empty, the labels from the previous question, or the constructor's defaults,
  // stay.
  if (!title.isEmpty() || !label.isEmpty()) {
    Label3->setText(title);
    Label1->setText(label);
  }
  // The answerer's text becomes name as is, with empty meaning cancelled; the dialog is never
  // shown then.
  if (Answerer()) {
    name = Answerer()(title, label);
    return;
  }
  if (!IsInteractive()) return;  // nobody to answer: cancelled
  edCustCondiName->clear();
  // Centered on the primary screen each time; with no screen it opens where it last was.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  edCustCondiName->setFocus();
  // Cancel, Escape and the close picture all reject, which leaves name empty.
  if (exec() == QDialog::Accepted) name = edCustCondiName->text();
}

void TCustCondiName::keyPressEvent(QKeyEvent* event) {
  RunGuarded(QStringLiteral("TCustCondiName.KeyPress"), [&] {
    // Escape rejects here directly; other keys go to QDialog, while Enter in the edit accepts
    // through returnPressed.
    if (event->key() == Qt::Key_Escape) {
      reject();
      return;
    }
    QDialog::keyPressEvent(event);
  });
}

void TCustCondiName::mousePressEvent(QMouseEvent* event) {
  // The title bar drags the dialog.
  if (event->button() == Qt::LeftButton && event->position().y() < 30) {
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
}

void TCustCondiName::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void TCustCondiName::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TCustCondiName::paintEvent(QPaintEvent*) {
  RunGuarded(QStringLiteral("TCustCondiName.Paint"), [this] {
    QPainter painter(this);
    const QPixmap left = PoolPicture(QStringLiteral("FPopBarLeft"));
    const QPixmap back = PoolPicture(QStringLiteral("FPopBarBack"));
    const QPixmap right = PoolPicture(QStringLiteral("FPopBarRight"));
    // Without the bar's back picture, the end pieces are not drawn either, and a plain 30-pixel
    // bar is filled instead.
    if (!back.isNull()) {
      painter.drawTiledPixmap(QRect(0, 0, width(), back.height()), back);
      if (!left.isNull()) painter.drawPixmap(0, 0, left);
      if (!right.isNull()) painter.drawPixmap(width() - right.width(), 0, right);
    } else {
      painter.fillRect(QRect(0, 0, width(), 30), QColor(0x3A, 0x6E, 0xA5));
    }
    const QPixmap bullet = PoolPicture(QStringLiteral("FPopCapBullet"));
    if (!bullet.isNull()) painter.drawPixmap(10, 10, bullet);
    const QPixmap botBack = PoolPicture(QStringLiteral("FPopBotBack"));
    if (!botBack.isNull())
      painter.drawTiledPixmap(QRect(0, height() - botBack.height(), width(), botBack.height()), botBack);
  });
}
