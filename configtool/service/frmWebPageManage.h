#pragma once
// The start pages of the work area. TfrmWebPage shows the content service's
// start page for the institution (in an embedded browser when the build has
// Qt WebEngine, otherwise as the page's text) with the button imgKovaDown at
// the lower right, which asks for the content channel editor
// (OnOpenChannels). TfrmMain fills the work area with one fixed picture; it
// is shown when the service does not answer.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class TImageButton;
class TContentService;
class QLabel;
class QWindow;

class TfrmWebPage : public QWidget {
 public:
  // institutionNumber: that of the panel chosen when the page is made.
  TfrmWebPage(TContentService& service, const QString& institutionNumber, QWidget* parent = nullptr);
  ~TfrmWebPage() override;

  QString InstitutionNumber;
  TImageButton* imgKovaDown;
  // Run by imgKovaDown: the main window opens the content channel editor.
  std::function<void()> OnOpenChannels;
  QWidget* Browser() const { return browser_; }
  // The address the browser is sent to (after 500 ms on show).
  QString PageUrl() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Navigate();
  void EmbedBrowser();
  void FitBrowser();
  void RaiseButton();
  TContentService& service_;
  QWidget* browser_;
  QPointer<QWidget> frame_;      // holds the browser's window in the page
  QPointer<QWindow> embedded_;   // the window the frame holds
  QTimer navigateTimer_;
};

class TfrmMain : public QWidget {
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  QLabel* imgStart;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
