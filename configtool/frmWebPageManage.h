#pragma once
// The start pages of the work area. TfrmWebPage shows the content service's
// start page for the institution (in an embedded browser when the build has
// Qt WebEngine, otherwise as the page's text) with the button imgKovaDown at
// the lower right, which opens the content channel editor. TfrmMain fills the
// work area with one fixed picture; it is shown when the service does not
// answer.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class TImageButton;
class TfrmDMain;
class QLabel;

class TfrmWebPage : public QWidget {
 public:
  explicit TfrmWebPage(TfrmDMain& main, QWidget* parent = nullptr);

  QString InstitutionNumber;  // read on creation for the panel then chosen
  TImageButton* imgKovaDown;
  QWidget* Browser() const { return browser_; }
  // The address the browser is sent to (after 500 ms on show).
  QString PageUrl() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Navigate();
  TfrmDMain& main_;
  QWidget* browser_;
  QTimer navigateTimer_;
};

class TfrmMain : public QWidget {
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  QLabel* imgStart;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
