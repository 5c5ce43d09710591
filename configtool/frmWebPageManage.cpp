/*
 * Builds the work area's start pages. TfrmWebPage reads the chosen panel's institution number once
 * on creation, keeps a browser covering the whole widget and a button near the lower right that
 * opens the channel editor. Each show restarts a single-shot 500 ms timer; its timeout loads the
 * service's start page, either in the web engine or, without it, by fetching the page's HTML into
 * a text browser. TfrmMain stretches one pooled picture over the whole widget on each resize.
 */
#include "configtool/frmWebPageManage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QResizeEvent>
#include <QUrl>

#include <unistd.h>

#include "configtool/ContentService.h"
#include "configtool/DMain.h"
#include "configtool/ImageButton.h"
#include "configtool/ZnToolData.h"
#include "configtool/frmImagePool.h"
#include "platform/ErrorBoundary.h"

#ifdef ZN_HAVE_WEBENGINE
#include <QWebEngineView>
#else
#include <QTextBrowser>
#endif

TfrmWebPage::TfrmWebPage(TfrmDMain& main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName(QStringLiteral("frmWebPage"));
  InstitutionNumber = main.Data().GetInstitutionNumber(main.Data().PanelKey);
#ifdef ZN_HAVE_WEBENGINE
  // Read when the web engine starts, which is now: its sandbox cannot run
  // as root, so it is left out there (as the panel's Flash view does).
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  browser_ = new QWebEngineView(this);
#else
  auto* text = new QTextBrowser(this);
  // Links are not followed inside the text view; each clicked link goes to the desktop's browser
  // instead.
  text->setOpenLinks(false);
  QObject::connect(text, &QTextBrowser::anchorClicked, text, [](const QUrl& url) { QDesktopServices::openUrl(url); });
  browser_ = text;
#endif
  imgKovaDown = new TImageButton(this);
  imgKovaDown->setObjectName(QStringLiteral("imgKovaDown"));
  TImagePool& pool = TImagePool::Instance();
  imgKovaDown->SetPictures(pool.Picture(QStringLiteral("FChalgoBtn")), pool.Picture(QStringLiteral("FChalgoBtnOver")));
  imgKovaDown->OnClick = [this](QObject*) { main_.ShowChannelEditor(); };
  navigateTimer_.setSingleShot(true);
  // start() restarts a running single-shot timer, so shows within 500 ms of each other lead to one
  // navigation.
  navigateTimer_.setInterval(500);
  QObject::connect(&navigateTimer_, &QTimer::timeout, this,
                   [this] { RunGuarded(QStringLiteral("TfrmWebPage.Timer"), [this] { Navigate(); }); });
}

QString TfrmWebPage::PageUrl() const {
  // The page address is the base address followed by the institution's start page path, so a
  // change of either takes effect at the next navigation.
  return main_.ContentService().BaseUrl() + KovaWeb::StartPagePath(InstitutionNumber);
}

void TfrmWebPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  imgKovaDown->setVisible(true);
  // Raised so that it stays above the browser, which fills the same parent.
  imgKovaDown->raise();
  navigateTimer_.start();
}

void TfrmWebPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  browser_->setGeometry(rect());
  // The button keeps a 16 pixel margin: in an 800 x 600 page a 100 x 40 button sits at 684, 544.
  imgKovaDown->move(width() - imgKovaDown->width() - 16, height() - imgKovaDown->height() - 16);
}

// Errors of the navigation are ignored: the page stays as it is.
void TfrmWebPage::Navigate() {
  const QUrl url(PageUrl());
#ifdef ZN_HAVE_WEBENGINE
  static_cast<QWebEngineView*>(browser_)->load(url);
#else
  // Without an embedded browser the page's text is fetched and shown.
  auto* text = static_cast<QTextBrowser*>(browser_);
  // The wait cursor lasts until the reply's callback runs; a failed reply keeps the text shown
  // before.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  main_.ContentService().Get(KovaWeb::StartPagePath(InstitutionNumber), [text](bool ok, const QString& reply) {
    QApplication::restoreOverrideCursor();
    if (ok) text->setHtml(reply);
  });
#endif
}

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMain"));
  imgStart = new QLabel(this);
  imgStart->setObjectName(QStringLiteral("imgStart"));
  // The picture is stretched to the label's size without keeping its aspect ratio.
  imgStart->setScaledContents(true);
  imgStart->setPixmap(TImagePool::Instance().Picture(QStringLiteral("FStartPicture")));
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  imgStart->setGeometry(rect());
}
