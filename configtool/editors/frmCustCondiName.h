#pragma once
// TCustCondiName: the small name dialog (a title line, a field label, one
// edit of at most 50 characters, OK and Cancel). AskName runs it modally and
// gives the typed text, or an empty name when cancelled.
#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class TImageButton;

class TCustCondiName : public QDialog {
 public:
  explicit TCustCondiName(QWidget* parent = nullptr);

  // Asks for a name: title and label replace the title line and the field
  // label when either is not empty. name is the text on OK, empty otherwise.
  void AskName(QString& name, const QString& title, const QString& label);

  // Answers every question in this process instead of the dialog (tests, and
  // runs without a GUI); an empty function restores the dialog.
  static void SetAnswerer(std::function<QString(const QString& title, const QString& label)> answerer);

  QLabel *Label1, *Label3;
  QLineEdit* edCustCondiName;
  TImageButton *btnOk, *btnCancel, *imgClose;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap PoolPicture(const QString& name) const;
  bool dragging_ = false;
  QPoint dragOffset_;
};

// The process-wide dialog reference: callers create it when empty and free it
// after use.
extern TCustCondiName* CustCondiName;
