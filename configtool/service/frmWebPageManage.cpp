#include "configtool/service/frmWebPageManage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QResizeEvent>
#include <QUrl>
#include <QWindow>

#include <unistd.h>

#include "configtool/service/ContentService.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/frmImagePool.h"
#include "platform/ErrorBoundary.h"

#ifdef ZN_HAVE_WEBENGINE
#include <QWebEngineView>
#else
#include <QTextBrowser>
#endif

TfrmWebPage::TfrmWebPage(TContentService& service, const QString& institutionNumber, QWidget* parent)
    : QWidget(parent), InstitutionNumber(institutionNumber), service_(service) {
  setObjectName(QStringLiteral("frmWebPage"));
#ifdef ZN_HAVE_WEBENGINE
  // Read when the web engine starts, which is now: its sandbox cannot run
  // as root, so it is left out there (as the panel's Flash view does).
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The page is a window of its own, held in the work area (EmbedBrowser). A
  // web view drawn inside the main window would switch the whole window to
  // OpenGL, and every native window made in it later (the channel editor's
  // preview and the windows beside it) then fails to draw, frame after
  // frame ("QRhiGles2: Failed to make context current").
  auto* view = new QWebEngineView;
  view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  view->setAttribute(Qt::WA_QuitOnClose, false);
  view->installEventFilter(this);
  browser_ = view;
#else
  auto* text = new QTextBrowser(this);
  text->setOpenLinks(false);
  QObject::connect(text, &QTextBrowser::anchorClicked, text, [](const QUrl& url) { QDesktopServices::openUrl(url); });
  browser_ = text;
#endif
  imgKovaDown = new TImageButton(this);
#ifdef ZN_HAVE_WEBENGINE
  // A window of its own above the page's; opaque, as a see-through native
  // window of this X server shows black where it is not drawn.
  imgKovaDown->setAttribute(Qt::WA_TranslucentBackground, false);
  imgKovaDown->setAttribute(Qt::WA_NativeWindow);
#endif
  imgKovaDown->setObjectName(QStringLiteral("imgKovaDown"));
  TImagePool& pool = TImagePool::Instance();
  imgKovaDown->SetPictures(pool.Picture(QStringLiteral("FChalgoBtn")), pool.Picture(QStringLiteral("FChalgoBtnOver")));
  imgKovaDown->OnClick = [this](QObject*) {
    if (OnOpenChannels) OnOpenChannels();
  };
  navigateTimer_.setSingleShot(true);
  navigateTimer_.setInterval(500);
  QObject::connect(&navigateTimer_, &QTimer::timeout, this,
                   [this] { RunGuarded(QStringLiteral("TfrmWebPage.Timer"), [this] { Navigate(); }); });
}

QString TfrmWebPage::PageUrl() const {
  return service_.BaseUrl() + KovaWeb::StartPagePath(InstitutionNumber);
}

TfrmWebPage::~TfrmWebPage() {
#ifdef ZN_HAVE_WEBENGINE
  // The frame holds the view's window: the view goes first.
  delete browser_;
  delete frame_;
#endif
}

void TfrmWebPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  EmbedBrowser();
  imgKovaDown->setVisible(true);
  RaiseButton();
  navigateTimer_.start();
}

void TfrmWebPage::RaiseButton() {
  imgKovaDown->raise();
  // Its window is raised on the X server too: a widget that is last among
  // its siblings already is not raised again, whatever the windows' order.
  if (QWindow* button = imgKovaDown->windowHandle()) button->raise();
}

void TfrmWebPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitBrowser();
  imgKovaDown->move(width() - imgKovaDown->width() - 16, height() - imgKovaDown->height() - 16);
}

void TfrmWebPage::FitBrowser() {
  QWidget* holder = frame_ ? frame_.data() : browser_;
  holder->setGeometry(rect());
  // The frame passes its size on only when it changes; a view window made
  // anew in an unchanged frame would keep its own.
  if (frame_ && browser_->size() != frame_->size()) browser_->resize(frame_->size());
}

void TfrmWebPage::EmbedBrowser() {
#ifdef ZN_HAVE_WEBENGINE
  // On the first showing, when this page sits in the main window; again when
  // Qt makes the view's window anew (as it does when the web engine's
  // drawing surface joins the view).
  QWindow* window = browser_->windowHandle();
  if (!window) {
    browser_->winId();
    window = browser_->windowHandle();
  }
  if (frame_ && embedded_ == window) return;
  delete frame_;  // it held the old window
  embedded_ = window;
  frame_ = QWidget::createWindowContainer(window, this);
  frame_->setFocusPolicy(Qt::StrongFocus);
  frame_->winId();
  frame_->lower();
  FitBrowser();
  frame_->show();
  browser_->show();
  RaiseButton();  // the button stays over the page
#endif
}

bool TfrmWebPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == browser_ && event->type() == QEvent::WinIdChange && frame_) {
    QTimer::singleShot(0, this, [this] {
      RunGuarded(QStringLiteral("TfrmWebPage.Embed"), [this] { EmbedBrowser(); });
    });
  }
  return QWidget::eventFilter(watched, event);
}

// Errors of the navigation are ignored: the page stays as it is.
void TfrmWebPage::Navigate() {
  const QUrl url(PageUrl());
#ifdef ZN_HAVE_WEBENGINE
  static_cast<QWebEngineView*>(browser_)->load(url);
#else
  // Without an embedded browser the page's text is fetched and shown.
  auto* text = static_cast<QTextBrowser*>(browser_);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  service_.Get(KovaWeb::StartPagePath(InstitutionNumber), [text](bool ok, const QString& reply) {
    QApplication::restoreOverrideCursor();
    if (ok) text->setHtml(reply);
  });
#endif
}

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMain"));
  imgStart = new QLabel(this);
  imgStart->setObjectName(QStringLiteral("imgStart"));
  imgStart->setScaledContents(true);
  imgStart->setPixmap(TImagePool::Instance().Picture(QStringLiteral("FStartPicture")));
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  imgStart->setGeometry(rect());
}
