/*
 * The configuration tool's frameless main window. It has a title bar made of picture buttons, a
 * menu row, and the work panel MPanel, which shows one child page at a time. Children are made on
 * first use by CreateChild: the editors come from a factory map that can be filled before
 * construction. They are kept in children_ until a panel switch deletes them. Leaving a page first
 * asks the OnLeaveCheck entry for the current kind. Which start page is shown depends on an
 * asynchronous probe numbered by startProbe_, and change notices go to the panel's PC through a
 * message client.
 */
#include "configtool/app/DMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QUrl>
#include <QWindow>
#include <cstdio>

#include "configtool/data/ToolLog.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmSchManage.h"
#include "configtool/editors/frmViewManage.h"
#include "configtool/editors/frmZnNConfig.h"
#include "configtool/service/ContentService.h"
#include "configtool/service/frmWebPageManage.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/ToolMessages.h"
#include "configtool/widgets/frmImagePool.h"
#include "devices/ZnConfig.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WinColor.h"
#include "waitdisplay/WQConfig.h"

const char* const kToolCaption = "ZnPanel환경설정";
const char* const kToolEndQuestion = "미르온Media환경설정을 종료하시겠습니까?";
const char* const kPanelSwitchQuestion = "다른 미르온Media PC를 선택하시겠습니까? ";
const char* const kNoPdfReaderMessage =
    "전자매뉴얼을 읽을 수 있는 프로그램이 없습니다.\r\rAcrobat Reader를 설치해주시기 바랍니다.";

namespace {

// Shared by every window. A factory registered before the constructor runs overrides the default,
// because the constructor fills in only the kinds that are missing.
std::map<TToolChild, TfrmDMain::TChildFactory>& Factories() {
  static std::map<TToolChild, TfrmDMain::TChildFactory> factories;
  return factories;
}

void Report(const QString& text) {
  // Flushed immediately, so each report line appears as soon as it is written.
  std::fprintf(stdout, "KOVAConfig: %s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

QString ChildName(TToolChild which) {
  switch (which) {
    case TToolChild::StartWeb: return QStringLiteral("web start page");
    case TToolChild::StartStatic: return QStringLiteral("start picture");
    case TToolChild::Channels: return QStringLiteral("content channel editor");
    case TToolChild::Schedules: return QStringLiteral("schedule editor");
    case TToolChild::Screen: return QStringLiteral("screen settings editor");
  }
  return QString();
}

// The editors of this build, each made on first use with the window's
// settings objects; an editor with unsaved edits is asked before it is left.
QWidget* MakeScreenEditor(TfrmDMain& main) {
  // Captures the window by reference. The editor is parented under MPanel in CreateChild, so Qt
  // destroys it together with the window.
  auto* view = new TfrmView(main.Data(), [&main](const QString& text) { return main.SendChangeNotice(text); });
  view->SetConfig(&main.WQConfig());
  return view;
}

QWidget* MakeScheduleEditor(TfrmDMain& main) {
  auto* editor = new TfrmSch(main.Data(), [&main](const QString& text) { return main.SendChangeNotice(text); });
  editor->SetSettings(&main.ZnConfig(), &main.WQConfig());
  // The QPointer becomes null once the editor is deleted, for example by SwitchPanel. The check
  // then allows leaving instead of calling a deleted editor.
  QPointer<TfrmSch> guard(editor);
  main.OnLeaveCheck[TToolChild::Schedules] = [guard] { return !guard || guard->ConfirmLeave(); };
  return editor;
}

QWidget* MakeChannelEditor(TfrmDMain& main) {
  auto* editor = new TfrmZnNConfig(main.Data(), &main.ZnConfig(), &main.ContentService());
  QPointer<TfrmZnNConfig> guard(editor);
  // There is only one such callback, so a newly made channel editor replaces the previous editor's
  // callback.
  main.OnContentCheckList = [guard] {
    if (guard) guard->CheckListArrived();
  };
  main.OnLeaveCheck[TToolChild::Channels] = [guard] { return !guard || guard->ConfirmLeave(); };
  return editor;
}

}  // namespace

void TfrmDMain::RegisterEditor(TToolChild which, TChildFactory factory) { Factories()[which] = std::move(factory); }

TfrmDMain::TfrmDMain(TDmZnToolData& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName(QStringLiteral("frmDMain"));
  setWindowTitle(QString::fromUtf8(kToolCaption));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(ClientWidth, ClientHeight);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  // Created before the controls and the first ShowStartPage, both of which use it.
  service_ = new TContentService(this);
  CreateControls();
  // Runs after setFixedSize, because the region is computed from the current width and height.
  ApplyRegion();
  AssignPictures();

  // Read again in SwitchPanel. The start page, the check list and the portal all use this value.
  InstitutionNumber = data_.GetInstitutionNumber(data_.PanelKey);

  // The editors of this build (unless others were registered).
  if (Factories().count(TToolChild::Screen) == 0) RegisterEditor(TToolChild::Screen, MakeScreenEditor);
  if (Factories().count(TToolChild::Schedules) == 0) RegisterEditor(TToolChild::Schedules, MakeScheduleEditor);
  if (Factories().count(TToolChild::Channels) == 0) RegisterEditor(TToolChild::Channels, MakeChannelEditor);
  // Both settings objects exist before any editor is made, because editors are created only from
  // showEvent onwards and receive pointers to them.
  wqConfig_ = std::make_unique<TWQConfig>();
  wqConfig_->Load(data_);
  znConfig_ = std::make_unique<TZnConfig>(data_);
  znConfig_->SetIniFileName(QStringLiteral("znpanel.ini"));
  znConfig_->LoadDevices();

  ConnectMessageClient();

  // These were hidden in CreateControls and are shown only after AssignPictures has positioned
  // them.
  imgReBootBar->setVisible(true);
  imgHelp->setVisible(true);
  imgPeloLnk->setVisible(true);

  // Centres the window on the primary screen's available area; without a screen it stays where it
  // was created.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TfrmDMain::~TfrmDMain() = default;

void TfrmDMain::CreateControls() {
  const auto button = [this](const char* name) {
    auto* b = new TImageButton(this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  // Title bar: four filler pieces that drag the window, the caption, the
  // panel switch, help, portal, minimise and close.
  imgBar1 = button("imgBar1");
  imgBar2 = button("imgBar2");
  imgBar3 = button("imgBar3");
  imgBar4 = button("imgBar4");
  // Stretched filler pieces; a press on any of them starts a window drag through BarMouseDown.
  for (TImageButton* bar : {imgBar1, imgBar2, imgBar3, imgBar4}) {
    bar->Stretch = true;
    bar->setCursor(Qt::ArrowCursor);
    bar->OnMouseDown = [this](QObject* sender, Qt::MouseButton b, QPoint p) { BarMouseDown(sender, b, p); };
  }
  // The four pieces start at x 0, 16, 500 and 1000 and together span 0 to 1016.
  imgBar1->setGeometry(0, 0, 16, TitleBarHeight);
  imgBar2->setGeometry(16, 0, 484, TitleBarHeight);
  imgBar3->setGeometry(500, 0, 500, TitleBarHeight);
  imgBar4->setGeometry(1000, 0, 16, TitleBarHeight);

  lblTitle = new QLabel(QStringLiteral("미르온 Media 환경설정"), this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
  QFont titleFont = lblTitle->font();
  titleFont.setPixelSize(17);
  lblTitle->setFont(titleFont);
  // Clicks pass through the title text to the bar under it, so the window can also be dragged by
  // its caption.
  lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  lblTitle->setGeometry(20, 0, 300, TitleBarHeight);

  lblPoly = new QLabel(QStringLiteral("Media PC선택"), this);
  lblPoly->setObjectName(QStringLiteral("lblPoly"));
  lblPoly->setStyleSheet(QStringLiteral("color: white;"));
  lblPoly->setGeometry(440, 0, 90, TitleBarHeight);
  cbPoly = new QComboBox(this);
  cbPoly->setObjectName(QStringLiteral("cbPoly"));
  cbPoly->setEditable(false);
  cbPoly->setGeometry(530, 8, 150, 24);
  // Stays hidden until FillPanelSwitch finds at least two panels.
  lblPoly->hide();
  cbPoly->hide();
  // QComboBox emits activated only when the user picks an entry. The setCurrentIndex calls in
  // SelectPanelEntry therefore never trigger this handler.
  connect(cbPoly, &QComboBox::activated, this,
          [this](int index) { RunGuarded(QStringLiteral("cbPolyChange"), [&] { PanelChoiceChanged(index); }); });

  imgHelp = button("imgHelp");
  imgPeloLnk = button("imgPeloLnk");
  imgMinimize = button("imgMinimize");
  imgClose = button("imgClose");
  imgHelp->setVisible(false);
  imgPeloLnk->setVisible(false);

  // Menu row.
  imgMain = button("imgMain");
  imgKova = button("imgKova");
  imgSched = button("imgSched");
  imgView = button("imgView");
  imgEnd = button("imgEnd");
  imgReBootBar = button("imgReBootBar");
  imgReBootBar->setCursor(Qt::ArrowCursor);
  imgReBootBar->setVisible(false);

  // Each menu button first asks the current page whether it may be left; the new page is shown
  // only on consent.
  imgMain->OnClick = [this](QObject*) {
    if (MayLeaveCurrent()) ShowStartPage();
  };
  imgKova->OnClick = [this](QObject*) {
    if (MayLeaveCurrent()) ShowChannelEditor();
  };
  imgSched->OnClick = [this](QObject*) {
    if (MayLeaveCurrent()) ShowScheduleEditor();
  };
  imgView->OnClick = [this](QObject*) {
    if (MayLeaveCurrent()) ShowScreenEditor();
  };
  // End and the close button share one confirmation path.
  imgEnd->OnClick = [this](QObject*) { AskToEnd(); };
  imgClose->OnClick = [this](QObject*) { AskToEnd(); };
  imgMinimize->OnClick = [this](QObject*) { showMinimized(); };
  imgHelp->OnClick = [this](QObject*) { OpenHelp(); };
  imgPeloLnk->OnClick = [this](QObject*) { OpenPortal(); };

  MPanel = new QWidget(this);
  MPanel->setObjectName(QStringLiteral("MPanel"));
  QPalette pal = MPanel->palette();
  pal.setColor(QPalette::Window, ToQColor(WorkAreaColor));
  MPanel->setPalette(pal);
  MPanel->setAutoFillBackground(true);
  // Every child is sized to this panel's rect in ShowChild.
  MPanel->setGeometry(8, 104, 1000, 656);
}

void TfrmDMain::AssignPictures() {
  // A picture failure is logged and shown as a message; the layout below still runs with whatever
  // sizes the buttons have.
  try {
    TImagePool& pool = TImagePool::Instance();
    const auto pair = [&pool](TImageButton* b, const char* name) {
      const QString n = QString::fromLatin1(name);
      // The hover picture has the same name plus "Over", for example FTBMain and FTBMainOver.
      b->SetPictures(pool.Picture(n), pool.Picture(n + QStringLiteral("Over")));
    };
    pair(imgMain, "FTBMain");
    pair(imgKova, "FTBChal");
    pair(imgSched, "FTBSched");
    pair(imgView, "FTBView");
    pair(imgEnd, "FTBEnd");
    pair(imgHelp, "FMainHelpBtn");
    pair(imgPeloLnk, "FPeloLnk");
    pair(imgMinimize, "FMinBtn");
    pair(imgClose, "FCloseBtn");
    const QPixmap bar = pool.Picture(QStringLiteral("FMainBarBack"));
    for (TImageButton* b : {imgBar1, imgBar2, imgBar3, imgBar4}) b->SetPictures(bar, bar);
    const QPixmap sep = pool.Picture(QStringLiteral("FPanelReBootBar"));
    imgReBootBar->SetPictures(sep, sep);
  } catch (const std::exception& e) {
    ToolLog().Write(QStringLiteral("TfrmDMain.FormCreate"), QString::fromUtf8(e.what()));
    ShowMessageBox(QString::fromUtf8(e.what()));
  }
  // Menu buttons in a row under the title bar, the separator, help and portal.
  int x = 16;
  // Each button is placed 6 pixels after the previous one. Two 80-pixel-wide buttons land at x 16
  // and 102, and the next at 188.
  for (TImageButton* b : {imgMain, imgKova, imgSched, imgView, imgEnd}) {
    b->move(x, TitleBarHeight + 8);
    x += b->width() + 6;
  }
  imgReBootBar->move(x + 4, TitleBarHeight + 10);
  // Help sits 8 pixels left of the portal button, which sits 16 pixels from the right edge.
  imgHelp->move(ClientWidth - 16 - imgHelp->width() - 8 - imgPeloLnk->width(), TitleBarHeight + 20);
  imgPeloLnk->move(ClientWidth - 16 - imgPeloLnk->width(), TitleBarHeight + 20);
  imgClose->move(ClientWidth - 10 - imgClose->width(), 6);
  imgMinimize->move(imgClose->x() - 4 - imgMinimize->width(), 6);
  // Keeps the title controls above the bar pieces they overlap.
  imgClose->raise();
  imgMinimize->raise();
  lblTitle->raise();
  lblPoly->raise();
  cbPoly->raise();
}

// A rounded rectangle from (0,0) to (Width+1, Height+1) with 9 x 9 corners.
void TfrmDMain::ApplyRegion() {
  // The region is one pixel larger than the widget on each axis.
  QRegion region(0, 0, width() + 1, height() + 1);
  const int r = 9;
  // Cut each corner outside a quarter of the 9 x 9 ellipse.
  const QRegion corner(0, 0, r, r);
  const QRegion ellipse(0, 0, r, r, QRegion::Ellipse);
  // The part of the 9 x 9 corner square outside the ellipse, meaning the pixels a rounded corner
  // removes.
  const QRegion cut = corner.subtracted(ellipse);
  const int w = width() + 1, h = height() + 1;
  region -= cut;
  // The same cut is moved to the other three corners by offsetting it w - r and h - r.
  region -= cut.translated(w - r, 0);
  region -= cut.translated(0, h - r);
  region -= cut.translated(w - r, h - r);
  setMask(region);
}

void TfrmDMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The mask depends on the size, so it is rebuilt whenever the size changes.
  ApplyRegion();
}

void TfrmDMain::ConnectMessageClient() {
  msgClient_ = new TNewMsgClient(this);
  msgClient_->SetMsgType(mChgEnv);
  msgClient_->SetRetry(0);
  msgClient_->SetBufferSize(100);
  msgClient_->SetTimeInterval(100);
  QString address;
  int port = 0;
  // GetMessageServer shows its message when an option is missing; notices
  // are then lost and the tool works on.
  if (data_.GetMessageServer(address, port)) {
    // A failed connection is only reported; SendChangeNotice keeps trying to send through the same
    // client.
    if (!msgClient_->ConnectToServer(address, port))
      Report(QStringLiteral("message server %1:%2 not reachable; change notices are lost").arg(address).arg(port));
  }
}

bool TfrmDMain::SendChangeNotice(const QString& text) {
  // The address is looked up on every send from the current panel key, so notices follow a panel
  // switch. An empty address or a missing client gives false.
  const QString target = data_.GetPcAddress(data_.PanelKey);
  if (target.isEmpty() || msgClient_ == nullptr) return false;
  // The type is set again before each send.
  msgClient_->SetMsgType(mChgEnv);
  const bool sent = msgClient_->SendText(text, target);
  Report(sent ? QStringLiteral("notice \"%1\" sent to %2").arg(text, target)
              : QStringLiteral("notice \"%1\" to %2 not sent").arg(text, target));
  return sent;
}

void TfrmDMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show fills the panel switch and shows the start page; later shows, such as
  // after minimising, skip this.
  if (!firstShow_) return;
  firstShow_ = false;
  RunGuarded(QStringLiteral("TfrmDMain.FormShow"), [this] {
    FillPanelSwitch();
    ShowStartPage();
  });
}

void TfrmDMain::closeEvent(QCloseEvent* event) {
  // Children are hidden and the mask cleared before the shared pictures are freed.
  HideChildren();
  clearMask();
  TImagePool::Free();
  QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- children

QWidget* TfrmDMain::Child(TToolChild which) const {
  const auto it = children_.find(which);
  return it == children_.end() ? nullptr : it->second;
}

bool TfrmDMain::MayLeaveCurrent() {
  // With nothing shown, leaving is always allowed.
  if (current_ == nullptr) return true;
  const auto it = OnLeaveCheck.find(currentKind_);
  // A kind with no check, or with an empty function, may be left.
  return it == OnLeaveCheck.end() || !it->second || it->second();
}

void TfrmDMain::HideChildren() {
  // Hides every child, not just the current one. Clearing current_ makes MayLeaveCurrent allow
  // everything until the next ShowChild.
  for (auto& [kind, child] : children_) child->hide();
  current_ = nullptr;
}

QWidget* TfrmDMain::CreateChild(TToolChild which) {
  QWidget* child = nullptr;
  switch (which) {
    case TToolChild::StartWeb: {
      // The institution number is fixed when the page is created. After a panel switch the page is
      // created again, so the new number is used.
      auto* page = new TfrmWebPage(*service_, data_.GetInstitutionNumber(data_.PanelKey));
      page->OnOpenChannels = [this] { ShowChannelEditor(); };
      child = page;
      break;
    }
    case TToolChild::StartStatic: child = new TfrmMain(); break;
    // at() throws std::out_of_range when no factory is registered for that kind.
    default: child = Factories().at(which)(*this);
  }
  child->setParent(MPanel);
  // Qt::Widget embeds the child in MPanel instead of giving it a window of its own.
  child->setWindowFlags(Qt::Widget);
  return child;
}

void TfrmDMain::ShowChild(TToolChild which) {
  HideChildren();
  // A reference into the map, so a newly created child is stored under its kind.
  QWidget*& child = children_[which];
  if (child == nullptr) child = CreateChild(which);
  child->setGeometry(MPanel->rect());
  child->show();
  child->raise();
  current_ = child;
  currentKind_ = which;
  Report(QStringLiteral("showing the %1").arg(ChildName(which)));
}

void TfrmDMain::ShowStartPage() {
  // The probe runs without blocking the window; only the newest one counts.
  const int probe = ++startProbe_;
  service_->Get(KovaWeb::StartPagePath(InstitutionNumber), [this, probe](bool ok, const QString&) {
    if (probe != startProbe_) return;
    // A reachable start page gives the web page; a failed request gives the static picture page.
    const TToolChild page = ok ? TToolChild::StartWeb : TToolChild::StartStatic;
    ShowChild(page);
    if (OnStartPageShown) OnStartPageShown(page);
  });
}

void TfrmDMain::ShowChannelEditor() {
  ++startProbe_;  // a start page still being probed is not shown any more
  HideChildren();
  // Cleared at once, so the editor never filters with the previous reply while this one is
  // pending.
  data_.ContentCheckList.clear();
  // The check list arrives later; the editor reads it when it filters.
  service_->Get(KovaWeb::ContentCheckPath(InstitutionNumber), [this](bool ok, const QString& reply) {
    // A failed request leaves an empty check list.
    data_.ContentCheckList = ok ? KovaWeb::ParseCheckList(reply) : QStringList();
    if (OnContentCheckList) OnContentCheckList();
  });
  ShowChild(TToolChild::Channels);
}

void TfrmDMain::ShowScheduleEditor() {
  ++startProbe_;
  ShowChild(TToolChild::Schedules);
}

void TfrmDMain::ShowScreenEditor() {
  ++startProbe_;
  ShowChild(TToolChild::Screen);
}

// ---------------------------------------------------------------- panel switch

void TfrmDMain::FillPanelSwitch() {
  // With fewer than two panels there is nothing to switch between.
  if (data_.CountPanels() < 2) {
    cbPoly->hide();
    lblPoly->hide();
    return;
  }
  cbPoly->clear();
  cbPoly->addItems(data_.GetPanelList());
  SelectPanelEntry();
  cbPoly->show();
  lblPoly->show();
}

void TfrmDMain::SelectPanelEntry() {
  const int index = cbPoly->findText(data_.PanelKey, Qt::MatchExactly);
  // A panel key missing from the list selects the first entry.
  cbPoly->setCurrentIndex(index >= 0 ? index : 0);
}

void TfrmDMain::PanelChoiceChanged(int index) {
  const QString chosen = cbPoly->itemText(index);
  // Picking the panel already configured does nothing.
  if (chosen == data_.PanelKey) return;
  // The leave check, then the confirmation, then a non-empty choice. Any refusal puts the combo
  // back on the current panel.
  if (MayLeaveCurrent() && AskConfirmation(QString::fromUtf8(kPanelSwitchQuestion)) && !chosen.isEmpty())
    SwitchPanel(chosen);
  else
    SelectPanelEntry();
}

void TfrmDMain::SwitchPanel(const QString& panelKey) {
  // Set first, because the institution number, the devices and the settings below are all read for
  // the current key.
  data_.SetPanelKey(panelKey);
  // The start page, the check list and the portal speak for this panel's institution.
  InstitutionNumber = data_.GetInstitutionNumber(panelKey);
  znConfig_->LoadDevices();
  // Defaults come before Load, so options the new panel lacks do not keep the old panel's values.
  wqConfig_->SetDefaults();
  wqConfig_->Load(data_);
  HideChildren();
  // Every child is made anew on its next use, so that it reads this panel.
  for (auto& [kind, child] : children_) child->deleteLater();
  children_.clear();
  SelectPanelEntry();
  Report(QStringLiteral("configuring panel %1").arg(panelKey));
  ShowStartPage();
}

// ---------------------------------------------------------------- end, links

void TfrmDMain::AskToEnd() {
  if (!MayLeaveCurrent() || !AskConfirmation(QString::fromUtf8(kToolEndQuestion))) return;
  close();
}

// The manual is a PDF on the portal host: opened with the desktop's viewer
// for the address, when a portal is configured.
void TfrmDMain::OpenHelp() {
  try {
    const QString url = KovaWeb::ManualUrl();
    // An empty manual address and a failure to open it both show the same message.
    if (url.isEmpty() || !QDesktopServices::openUrl(QUrl(url))) {
      ShowMessageBox(QString::fromUtf8(kNoPdfReaderMessage), TMsgIcon::Information);
      return;
    }
    Report(QStringLiteral("manual opened: %1").arg(url));
  } catch (const std::exception& e) {
    ToolLog().Write(QStringLiteral("TfrmDMain.sbHelpClick"), QString::fromUtf8(e.what()));
  }
}

void TfrmDMain::OpenPortal() {
  const QString url = KovaWeb::PortalLoginUrl(InstitutionNumber);
  if (url.isEmpty()) {
    Report(QStringLiteral("no portal address (PortalUrl) configured"));
    return;
  }
  // The result of openUrl is not checked; the line after it is logged either way.
  QDesktopServices::openUrl(QUrl(url));
  Report(QStringLiteral("portal opened: %1").arg(url));
}

// ---------------------------------------------------------------- title drag

void TfrmDMain::BarMouseDown(QObject* sender, Qt::MouseButton button, QPoint point) {
  auto* bar = qobject_cast<QWidget*>(sender);
  // Only a left press within the title bar's height starts a drag.
  if (button != Qt::LeftButton || bar == nullptr || point.y() >= TitleBarHeight) return;
  // The platform moves the window where it can; otherwise the window follows
  // the mouse itself.
  if (QWindow* window = windowHandle(); window != nullptr && window->startSystemMove()) return;
  dragging_ = true;
  // The press point in window coordinates. mouseMoveEvent subtracts it from the global mouse
  // position: a press at (100,10) with the mouse at global (600,300) puts the window at (500,290).
  dragOffset_ = bar->mapTo(this, point);
  // Grabbing sends the move and release events to this window even though the press landed on a
  // bar button.
  grabMouse();
}

void TfrmDMain::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
  QWidget::mouseMoveEvent(event);
}

void TfrmDMain::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    dragging_ = false;
    // Ends the drag and gives mouse events back to the other widgets.
    releaseMouse();
  }
  QWidget::mouseReleaseEvent(event);
}
