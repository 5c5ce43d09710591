/*
 * Edits the panel's broadcast channels. The left grid lists the content packages in the share
 * folder's KOVA folder, filtered by name and by a two-level category. The centre previews a
 * content, and the right grid shows the selected channel's contents, which can be added,
 * reordered, deleted and saved. Entry 0 of the channel combo is a new, unnamed channel that gets
 * its name when first saved. Channels changed but not saved are kept in dirty_ so that
 * ConfirmLeave can ask before leaving. A download queue fetches the videos a channel's contents
 * lack, and every handler runs through RunGuarded under its own name.
 */
#include "configtool/editors/frmZnNConfig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include "clinicdb/TextHelpers.h"
#include "configtool/data/AContent.h"
#include "configtool/data/CategoryManager.h"
#include "configtool/data/ContsList.h"
#include "configtool/data/ContsLstContainer.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmCustCondiName.h"
#include "configtool/service/ContentDownload.h"
#include "configtool/service/ContentService.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/ToolMessages.h"
#include "configtool/widgets/frmImagePool.h"
#include "mediacontrol/ZnFileControl.h"
#include "platform/ErrorBoundary.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinColor.h"

const char* const kChannelDuplicateQuestion = "은(는) 이미 방송편성 된 컨텐츠입니다\r\n\r\n중복하여 추가하시겠습니까?";
const char* const kChannelAddedMessage =
    "채널이 추가되었습니다\r\n\r\n컨텐츠 방송편성 후 [저장]버튼을 눌러 주시기 바랍니다";
const char* const kChannelDeleteQuestion = "삭제하시겠습니까?";
const char* const kDownloadDoneMessage = "컨텐츠 다운로드가 완료됐습니다.";
const char* const kChannelLeaveQuestion =
    "저장하지 않은 채널 편집 내용이 있습니다.\r\n\r\n저장하지 않고 나가시겠습니까?";

namespace {

// Turns the UTF-8 message constants above into QString.
QString U(const char* text) { return QString::fromUtf8(text); }

// Grid colours (Windows colour values).
constexpr TColor kHeaderBack = 0xCDCDBD;
constexpr TColor kSelectedBack = 0xCC6633;
constexpr TColor kCellBack = 0xF5F4F7;
constexpr TColor kLabelBackLeft = 0xDADADA;
constexpr TColor kLabelTextRight = 0xCDCDCD;

// Paints both grids: row 0 is the header, the others plain or selected; in
// the channel grid the title of a content without its video carries the
// download mark.
class TGridDelegate : public QStyledItemDelegate {
 public:
  // contentAt maps a grid row to the channel's content. It is empty for the content grid, which
  // therefore never paints a download mark.
  TGridDelegate(QObject* owner, std::function<const TAContent*(int row)> contentAt)
      : QStyledItemDelegate(owner), contentAt_(std::move(contentAt)) {
    if (TImagePool::Instance().Has(QStringLiteral("DOWNLOAD")))
      mark_ = TImagePool::Instance().Picture(QStringLiteral("DOWNLOAD"));
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool header = index.row() == 0;
    // Row 0 holds the column titles, so it is never drawn as selected.
    const bool selected = !header && (option.state & QStyle::State_Selected);
    const QColor back = ToQColor(header ? kHeaderBack : selected ? kSelectedBack : kCellBack);
    painter->save();
    painter->fillRect(option.rect, back);
    painter->setPen(selected ? Qt::white : Qt::black);
    painter->setFont(option.font);
    QRect text = option.rect.adjusted(3, 0, -2, 0);
    // Only the title column (1) of a data row is checked, and only in a grid built with contentAt.
    const TAContent* content = contentAt_ && index.column() == 1 && !header ? contentAt_(index.row()) : nullptr;
    const bool mark = content != nullptr && !content->HasVideo;
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    const int markX = view ? view->columnWidth(1) : 0;
    // The mark is centred at the viewport x that equals column 1's width. With the channel grid's
    // widths that is 220, inside the title cell spanning 26 to 246. The title is cut off
    // DownloadMarkReach plus 2 pixels before that point.
    if (mark) text.setRight(std::min(text.right(), markX - TfrmZnNConfig::DownloadMarkReach - 2));
    // Text too long for the remaining width ends in an ellipsis instead of running under the mark
    // or into the next cell.
    const QString shown = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, (header ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter), shown);
    if (mark && !mark_.isNull()) {
      const QRect at(markX - mark_.width() / 2, option.rect.center().y() - mark_.height() / 2, mark_.width(),
                     mark_.height());
      // White parts leave the cell's colour, the arrow shows.
      painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      painter->drawPixmap(at, mark_);
    }
    // restore also resets the composition mode, so later cells paint normally.
    painter->restore();
  }

 private:
  std::function<const TAContent*(int row)> contentAt_;
  QPixmap mark_;
};

// Splits a newline-separated name list and drops empty entries, so a trailing newline adds no
// blank combo item.
QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace

// ---------------------------------------------------------------- creation

TfrmZnNConfig::TfrmZnNConfig(TDmZnToolData& data, TZnConfig* device, TContentService* service, QWidget* parent)
    : QWidget(parent),
      data_(data),
      device_(device),
      service_(service),
      contentList_(std::make_unique<TContsList>(data)),
      container_(std::make_unique<TContsLstContainer>(data)),
      downloads_(new TContentDownloadQueue(this)) {
  setObjectName(QStringLiteral("frmZnNConfig"));
  setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  // A picture missing from the pool leaves its control without one.
  CreateControls();

  // The bar is labelled "number/count" plus a percentage. With a known total it runs from 0 to
  // 1000: 3 MB of 12 MB gives 250, shown as 25%. The product is taken in qint64 before dividing. A
  // total of 0 or less turns the bar into a busy indicator.
  downloads_->OnProgress = [this](int number, int count, qint64 received, qint64 total) {
    pbDownload->setFormat(QStringLiteral("%1/%2  %p%").arg(number).arg(count));
    if (total > 0) {
      pbDownload->setRange(0, 1000);
      pbDownload->setValue(static_cast<int>(received * 1000 / total));
    } else {
      pbDownload->setRange(0, 0);
    }
  };
  // A video that arrived is handed to VideoArrived with its folder. A failure is shown under the
  // channel grid with the folder's name and the error, and is also logged with the stored path.
  downloads_->OnItemDone = [this](const TContentDownloadQueue::TItem& item, bool ok, const QString& error) {
    if (ok) {
      VideoArrived(item.Folder);
      return;
    }
    lblDownload->setText(QStringLiteral("다운로드 실패: %1 (%2)").arg(QFileInfo(item.Folder).fileName(), error));
    qWarning("KOVAConfig: download of %s failed: %s", qPrintable(item.StoredPath), qPrintable(error));
  };
  // When the queue ends, the progress controls are hidden. The download button is checked again,
  // since contents may still lack videos, and the channel grid repaints so its marks follow each
  // content's current HasVideo.
  downloads_->OnFinished = [this](int succeeded, int) {
    pbDownload->hide();
    btnCancelDownload->hide();
    UpdateDownloadButton();
    grdBroadList->viewport()->update();
    if (succeeded > 0) {
      // Not from inside the network reply's handler: the box runs its own loop.
      QTimer::singleShot(0, this, [] {
        RunGuarded(QStringLiteral("TfrmZnNConfig.download"),
                   [] { ShowMessageBox(U(kDownloadDoneMessage), TMsgIcon::Information); });
      });
    }
  };
}

// Downloads are cancelled before the widgets go away. The preview player is deactivated only when
// it was activated.
TfrmZnNConfig::~TfrmZnNConfig() {
  downloads_->Cancel();
  if (previewActive_) preview_->Deactivate();
}

void TfrmZnNConfig::CreateControls() {
  TImagePool& pool = TImagePool::Instance();
  // A picture missing from the pool yields a null pixmap instead of failing.
  const auto picture = [&pool](const QString& name) { return pool.Has(name) ? pool.Picture(name) : QPixmap(); };
  leftBack_ = picture(QStringLiteral("FLeftBack"));
  rightBack_ = picture(QStringLiteral("FRightBack"));
  // Each image button takes a normal picture and a hover picture whose name adds "Over".
  const auto button = [&](const QString& pic, int x, int y) {
    auto* b = new TImageButton(this);
    b->SetPictures(picture(pic), picture(pic + QStringLiteral("Over")));
    b->move(x, y);
    return b;
  };
  // Wraps a handler so that it runs through RunGuarded under "TfrmZnNConfig." plus the given name.
  const auto guarded = [this](const char* name, std::function<void()> handler) {
    return [this, name, handler = std::move(handler)] {
      RunGuarded(QStringLiteral("TfrmZnNConfig.") + QString::fromLatin1(name), handler);
    };
  };
  const auto click = [&](TImageButton* b, const char* name, std::function<void()> handler) {
    b->OnClick = [run = guarded(name, std::move(handler))](QObject*) { run(); };
  };
  // Every combo gets the event filter, so that focusing it switches the active side.
  const auto combo = [this](int x, int y, int w) {
    auto* c = new QComboBox(this);
    c->setGeometry(x, y, w, 24);
    c->installEventFilter(this);
    return c;
  };

  // The content side.
  edEPNO = new QLineEdit(this);
  edEPNO->setGeometry(12, 14, 160, 24);
  edEPNO->setPlaceholderText(QStringLiteral("컨텐츠명"));
  edEPNO->installEventFilter(this);
  btnSearchContents = button(QStringLiteral("FSearchLeft"), 178, 13);
  btnAll = button(QStringLiteral("FAllLeft"), 242, 13);
  cbTitle1 = combo(12, 46, 150);
  CbTitle2 = combo(166, 46, 150);
  // The content grid has two columns, 231 and 47 pixels wide, and no download marks.
  grdConList = MakeGrid({231, 47}, false);
  grdConList->setGeometry(12, 80, 304, 562);
  pmConList = new QMenu(this);

  // The preview.
  PanCenter = new QWidget(this);
  // No taller than the preview: the movie's window makes it a native window,
  // which would take the clicks meant for the buttons below the preview.
  PanCenter->setGeometry(336, 10, 330, 262);
  imgPreviewScr = new QLabel(PanCenter);
  imgPreviewScr->setGeometry(0, 0, 330, 262);
  imgPreviewScr->setPixmap(picture(QStringLiteral("FPreviewScr")));
  PanVideo = new QWidget(PanCenter);
  PanVideo->setGeometry(15, 15, 300, 225);
  PanVideo->setAutoFillBackground(true);
  QPalette black = PanVideo->palette();
  black.setColor(QPalette::Window, Qt::black);
  PanVideo->setPalette(black);
  ScreenImg = new QLabel(PanVideo);
  ScreenImg->setGeometry(PanVideo->rect());
  ScreenImg->setAlignment(Qt::AlignCenter);
  // The picture is shown over the video's window (a native window the
  // player makes in the area): it is a window of its own too (ShowPicture).
  ScreenImg->setAttribute(Qt::WA_NativeWindow);
  ScreenImg->hide();
  btnPlayPrev = button(QStringLiteral("FPrevPlay"), 0, 0);
  btnPlay = button(QStringLiteral("FPlay"), 0, 0);
  btnStop = button(QStringLiteral("FStop"), 0, 0);
  btnPlayNext = button(QStringLiteral("FNextPlay"), 0, 0);
  // The four play buttons sit in a row 48 pixels apart, starting 40 pixels into the centre column,
  // at x = 376, 424, 472 and 520.
  int x = 336 + 40;
  for (TImageButton* b : {btnPlayPrev, btnPlay, btnStop, btnPlayNext}) {
    b->move(x, 280);
    x += 48;
  }
  btnBroad = button(QStringLiteral("FAddCont"), 336 + 230, 270);
  btnUrl = button(QStringLiteral("FQCont"), 336 + 230, 300);
  ProgramMemo = new QPlainTextEdit(this);
  ProgramMemo->setGeometry(336, 336, 330, 306);
  ProgramMemo->setReadOnly(true);

  // The channel side.
  ComboBox1 = combo(684, 14, 140);
  btnNewBroadSet = button(QStringLiteral("FAddLeft"), 830, 13);
  btnSaveBroadSet = button(QStringLiteral("FSaveLeft"), 884, 13);
  btnDelBroadSet = button(QStringLiteral("FDelLeft"), 938, 13);
  BtnDownload = new QPushButton(QStringLiteral("컨텐츠 다운로드"), this);
  BtnDownload->setGeometry(684, 46, 120, 26);
  pbDownload = new QProgressBar(this);
  pbDownload->setGeometry(810, 48, 120, 22);
  pbDownload->hide();
  btnCancelDownload = new QPushButton(QStringLiteral("취소"), this);
  btnCancelDownload->setGeometry(934, 46, 56, 26);
  btnCancelDownload->hide();
  // The channel grid has three columns, 26, 220 and 43 pixels wide, with download marks in the
  // title column.
  grdBroadList = MakeGrid({26, 220, 43}, true);
  grdBroadList->setGeometry(684, 80, 306, 494);
  pmBroadList = new QMenu(this);
  btnBroadUp = button(QStringLiteral("FUpLeft"), 684, 582);
  btnBroadDown = button(QStringLiteral("FDownLeft"), 754, 582);
  btnDelBroad = button(QStringLiteral("FDelContLeft"), 832, 582);
  lblTotRunTime = new QLabel(QStringLiteral("총 재생시간 : "), this);
  lblTotRunTime->setGeometry(684, 616, 100, 24);
  lblRunTime = new QLabel(QStringLiteral("00:00"), this);
  lblRunTime->setGeometry(784, 616, 60, 24);
  // Filled backgrounds let SetActiveSide recolour these two labels for each side.
  for (QLabel* l : {lblTotRunTime, lblRunTime}) l->setAutoFillBackground(true);
  lblDownload = new QLabel(this);
  lblDownload->setGeometry(684, 642, 306, 14);
  QFont small = lblDownload->font();
  small.setPixelSize(11);
  lblDownload->setFont(small);

  // Handlers.
  click(btnSearchContents, "btnSearchContentsClick", [this] { btnSearchContentsClick(); });
  click(btnAll, "btnAllClick", [this] { btnAllClick(); });
  // Enter in the name box searches just like the search button.
  connect(edEPNO, &QLineEdit::returnPressed, this, guarded("edEPNOEnter", [this] { btnSearchContentsClick(); }));
  connect(cbTitle1, &QComboBox::activated, this, guarded("cbTitle1Change", [this] { cbTitle1Change(); }));
  // Picking a second-level category counts as a search made by the user, so a check list arriving
  // later is dropped.
  connect(CbTitle2, &QComboBox::activated, this, guarded("CbTitle2Change", [this] {
            searched_ = true;
            Search();
          }));
  connect(grdConList, &QTableWidget::cellClicked, this, guarded("grdConListClick", [this] { grdConListClick(); }));
  // Double-clicking a content adds it to the current channel. ActiveGrid records which grid was
  // used last.
  connect(grdConList, &QTableWidget::cellDoubleClicked, this, guarded("grdConListDblClick", [this] {
            ActiveGrid = 0;
            btnBroadClick();
          }));
  connect(grdBroadList, &QTableWidget::cellClicked, this, guarded("grdBroadListClick", [this] { grdBroadListClick(); }));
  // Double-clicking a channel row plays it, with ActiveGrid set to the channel grid first.
  connect(grdBroadList, &QTableWidget::cellDoubleClicked, this, guarded("grdBroadListDblClick", [this] {
            ActiveGrid = 1;
            btnPlayClick();
          }));
  connect(pmConList->addAction(QStringLiteral("방송편성")), &QAction::triggered, this,
          guarded("nAddBroad", [this] { btnBroadClick(); }));
  pmConList->addSeparator();
  connect(pmConList->addAction(QStringLiteral("재생")), &QAction::triggered, this, guarded("nPlay", [this] {
            ActiveGrid = 0;
            btnPlayClick();
          }));
  connect(pmConList->addAction(QStringLiteral("모두 방송편성")), &QAction::triggered, this,
          guarded("nAllAddBroadClick", [this] { nAllAddBroadClick(); }));
  connect(pmBroadList->addAction(QStringLiteral("위로 이동")), &QAction::triggered, this,
          guarded("nUp", [this] { MoveChannelRow(true); }));
  connect(pmBroadList->addAction(QStringLiteral("아래로 이동")), &QAction::triggered, this,
          guarded("nDown", [this] { MoveChannelRow(false); }));
  connect(pmBroadList->addAction(QStringLiteral("삭제")), &QAction::triggered, this,
          guarded("nDelete", [this] { btnDelBroadClick(); }));
  pmBroadList->addSeparator();
  connect(pmBroadList->addAction(QStringLiteral("재생")), &QAction::triggered, this, guarded("nPlay", [this] {
            ActiveGrid = 1;
            btnPlayClick();
          }));
  // A right-click on either grid pops up that grid's own menu at the click point, mapped from
  // viewport to screen coordinates.
  for (auto [grid, menu] : {std::pair{grdConList, pmConList}, std::pair{grdBroadList, pmBroadList}}) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [grid, menu](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
  }
  click(btnPlay, "btnPlayClick", [this] { btnPlayClick(); });
  click(btnStop, "btnStopClick", [this] { btnStopClick(); });
  click(btnPlayPrev, "btnPlayPrevClick", [this] { PlayNeighbour(false); });
  click(btnPlayNext, "btnPlayPrevClick", [this] { PlayNeighbour(true); });
  click(btnBroad, "btnBroadClick", [this] { btnBroadClick(); });
  click(btnUrl, "btnUrlClick", [this] { btnUrlClick(); });
  connect(ComboBox1, &QComboBox::activated, this, guarded("ComboBox1Change", [this] { ComboBox1Change(); }));
  click(btnNewBroadSet, "btnNewBroadSetClick", [this] { btnNewBroadSetClick(); });
  click(btnSaveBroadSet, "btnSaveBroadSetClick", [this] { btnSaveBroadSetClick(); });
  click(btnDelBroadSet, "btnDelBroadSetClick", [this] { btnDelBroadSetClick(); });
  click(btnBroadUp, "btnBroadUpClick", [this] { MoveChannelRow(true); });
  click(btnBroadDown, "btnBroadDownClick", [this] { MoveChannelRow(false); });
  click(btnDelBroad, "btnDelBroadClick", [this] { btnDelBroadClick(); });
  connect(BtnDownload, &QPushButton::clicked, this, guarded("btnDownloadClick", [this] { btnDownloadClick(); }));
  connect(btnCancelDownload, &QPushButton::clicked, this, guarded("btnCancelDownload", [this] { CancelDownloads(); }));

  // The preview player lives in the video area and stays hidden until something is played.
  preview_ = new TZnFileControl(PanVideo);
  preview_->hide();
}

// Builds a read-only grid with no headers that selects whole single rows. Row 0 serves as the
// title row that the delegate paints.
QTableWidget* TfrmZnNConfig::MakeGrid(const QList<int>& widths, bool marks) {
  auto* grid = new QTableWidget(this);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setColumnCount(static_cast<int>(widths.size()));
  for (int c = 0; c < widths.size(); ++c) grid->setColumnWidth(c, widths[c]);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setShowGrid(true);
  std::function<const TAContent*(int)> contentAt;
  if (marks)
    contentAt = [this](int row) -> const TAContent* { return ChannelList ? ChannelList->GetSelected(row - 1) : nullptr; };
  grid->setItemDelegate(new TGridDelegate(grid, contentAt));
  // The viewport, not the grid, receives mouse releases, so the filter goes there.
  grid->viewport()->installEventFilter(this);
  return grid;
}

// ---------------------------------------------------------------- events

void TfrmZnNConfig::paintEvent(QPaintEvent*) {
  // The background picture follows the active side. Without that picture, a light grey fill is
  // used.
  const QPixmap& back = side_ == 0 ? leftBack_ : rightBack_;
  QPainter painter(this);
  if (back.isNull())
    painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
  else
    painter.drawPixmap(0, 0, back);
}

void TfrmZnNConfig::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs on every showing, so the editor is rebuilt each time it appears.
  RunGuarded(QStringLiteral("TfrmZnNConfig.FormShow"), [this] { FormShow(); });
}

void TfrmZnNConfig::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Another editor takes the work area: the preview's players are released.
  RunGuarded(QStringLiteral("TfrmZnNConfig.FormClose"), [this] {
    if (!previewActive_) return;
    preview_->StopCurrent();
    preview_->Deactivate();
    previewActive_ = false;
  });
}

bool TfrmZnNConfig::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The filter only reacts to events. It always returns the base class's answer, so the events
  // still reach their controls.
  RunGuarded(QStringLiteral("TfrmZnNConfig.event"), [&] {
    if (type == QEvent::FocusIn) {
      if (watched == edEPNO || watched == cbTitle1 || watched == CbTitle2) SetActiveSide(0);
      if (watched == ComboBox1) SetActiveSide(1);
    } else if (type == QEvent::MouseButtonRelease) {
      if (watched == grdConList->viewport()) SetActiveSide(0);
      // A release over the channel grid goes to BroadListMouseUp with the point in viewport
      // coordinates.
      if (watched == grdBroadList->viewport())
        BroadListMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
  });
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- loading

QString TfrmZnNConfig::DefaultThumbnail() const {
  // ShareFolder always ends with a backslash, so the Windows-style relative path is simply
  // appended.
  return ShareFolder + QStringLiteral("KOVA\\MainImg\\img.jpg");
}

// Resets the editor completely on each showing, in an order the steps depend on. The packages are
// read before the channels, which refer to them. The content grid is filled before its first row
// is selected.
void TfrmZnNConfig::FormShow() {
  searched_ = false;
  dirty_.clear();
  // 1. Nothing of the last showing is kept.
  ComboBox1->clear();
  // ChannelList is reset before the container is cleared, so FillChannel then shows an empty
  // channel grid.
  ChannelList = nullptr;
  container_->Clear();
  FillChannel();
  SetActiveSide(0);
  // 2. Categories, read again.
  categories_.reset();
  categories_ = std::make_unique<TCateManager>(data_);
  cbTitle1->clear();
  cbTitle1->addItems(Lines(categories_->Level1NamesText()));
  cbTitle1->setCurrentIndex(0);
  CbTitle2->clear();
  // The second combo lists the level-two names under the first combo's first category.
  CbTitle2->addItems(Lines(categories_->Level2NamesText(categories_->Level1Code(cbTitle1->currentText()))));
  CbTitle2->setCurrentIndex(0);
  // 3. The share folder, or the program's folder without one.
  QString share = ReadShareDirectory();
  if (share.trimmed().isEmpty()) share = QCoreApplication::applicationDirPath();
  ShareFolder = WithTrailingBackslash(share, true);
  ScreenImg->hide();
  // 4. The packages, filtered once (with the check list when it is here).
  contentList_->LoadFromFolder(ShareFolder + QStringLiteral("KOVA"));
  Search();
  // 5. The panel's channels (their packages as just read).
  container_->LoadAll(ShareFolder, contentList_.get());
  ComboBox1->addItems(Lines(container_->NamesText()));
  ComboBox1->setCurrentIndex(0);
  // 6. The default picture.
  ShowThumbnail(DefaultThumbnail());
  // 7. The first content.
  ActiveGrid = 0;
  grdConList->setFocus();
  // Row 1 is the first content, because row 0 is the title row.
  grdConList->setCurrentCell(1, 0);
  grdConListClick();
  SetActiveSide(0);
  // 8. The institution number for the inquiry page, and the new channel.
  const TIniFile kova(Folders::System() + QStringLiteral("/KOVA.ini"));
  MailInstitution = kova.ReadString(QStringLiteral("HOSINFO"), QStringLiteral("YOYANGNUM"), QString()).trimmed();
  // The combo index is 0 here, or -1 for an empty list, which is treated as 0. So the new, unnamed
  // channel is selected and any earlier edits to it stop counting as unsaved.
  ComboBox1Change();
}

// When the check list arrives, the grid is filtered again and its first content selected, but only
// if the editor is shown and the user has not searched yet.
void TfrmZnNConfig::CheckListArrived() {
  if (!isVisible() || searched_) {
    // Only the first filtering after the editor opened uses the list.
    data_.ContentCheckList.clear();
    return;
  }
  Search();
  grdConList->setCurrentCell(1, 0);
  grdConListClick();
}

// ---------------------------------------------------------------- search

void TfrmZnNConfig::Search() {
  const QString name = CbTitle2->currentText().trimmed();
  // An unknown or empty category name gives an empty code, which is then replaced as below.
  QString code = categories_ ? categories_->Level2Code(name) : QString();
  if (code.isEmpty()) code = QStringLiteral("0");  // no category table: everything
  contentList_->Filter(edEPNO->text(), name, code);
  contentList_->FillContentGrid(*grdConList);
  // The title row is as tall as the font plus 4 pixels.
  grdConList->setRowHeight(0, grdConList->fontMetrics().height() + 4);
}

void TfrmZnNConfig::btnSearchContentsClick() {
  SetActiveSide(0);
  searched_ = true;
  Search();
}

void TfrmZnNConfig::cbTitle1Change() {
  SetActiveSide(0);
  if (!categories_) return;
  CbTitle2->clear();
  CbTitle2->addItems(Lines(categories_->Level2NamesText(categories_->Level1Code(cbTitle1->currentText()))));
  CbTitle2->setCurrentIndex(0);
  searched_ = true;
  Search();
}

// Clears the name and resets both category combos to their first entries. cbTitle1Change already
// refills the second combo and searches, and the search then runs once more with that first entry.
void TfrmZnNConfig::btnAllClick() {
  SetActiveSide(0);
  edEPNO->clear();
  cbTitle1->setCurrentIndex(0);
  cbTitle1Change();
  CbTitle2->setCurrentIndex(0);
  Search();
}

// ---------------------------------------------------------------- channel

void TfrmZnNConfig::FillChannel() {
  // Without a selected channel, the grid is filled from a temporary empty list, so no rows of an
  // earlier channel stay behind.
  if (ChannelList != nullptr) {
    ChannelList->FillChannelGrid(*grdBroadList);
  } else {
    TContsList empty(data_);
    empty.FillChannelGrid(*grdBroadList);
  }
  grdBroadList->setRowHeight(0, grdBroadList->fontMetrics().height() + 4);
  lblRunTime->setText(ChannelList ? ChannelList->RunTimeText() : QStringLiteral("00:00"));
  UpdateDownloadButton();
}

int TfrmZnNConfig::ChannelRow() const { return grdBroadList->currentRow(); }

void TfrmZnNConfig::UpdateDownloadButton() {
  // Downloading is offered only for a channel with at least one content lacking its video, and
  // never while a download is running.
  BtnDownload->setEnabled(ChannelList != nullptr && ChannelList->AnyWithoutVideo() && !Downloading());
}

void TfrmZnNConfig::AddToChannel(int row) {
  // The grid row is one above the list index because of the title row. Row 0 or -1 finds no
  // content and adds nothing.
  const TAContent* content = contentList_->GetSelected(row - 1);
  if (content != nullptr && ChannelList != nullptr) {
    // A content already in the channel is added again only after a question that names its title.
    // The channel is marked unsaved only when AddCopy reports success.
    const bool again = ChannelList->ContainsSelectedCode(content->ContentCode);
    if (!again || AskConfirmation(QStringLiteral("[") + content->Title + QStringLiteral("] ") +
                                  U(kChannelDuplicateQuestion))) {
      if (ChannelList->AddCopy(*content)) dirty_.insert(ChannelList);
      FillChannel();
    }
  }
  UpdateDownloadButton();
}

void TfrmZnNConfig::btnBroadClick() { AddToChannel(grdConList->currentRow()); }

void TfrmZnNConfig::nAllAddBroadClick() {
  const int rows = contentList_->SelectedCount();
  // Adds every filtered content in grid order. Each duplicate asks its own question.
  for (int row = 1; row <= rows; ++row) AddToChannel(row);
}

void TfrmZnNConfig::ComboBox1Change() {
  // An empty combo gives -1, which is treated as the new channel at index 0.
  const int index = std::max(ComboBox1->currentIndex(), 0);
  if (index == 0) dirty_.erase(&container_->Scratch);  // the new channel starts empty
  ChannelList = container_->Get(index);
  FillChannel();
}

void TfrmZnNConfig::ReloadChannelNames(int select) {
  ComboBox1->clear();
  ComboBox1->addItems(Lines(container_->NamesText()));
  // A negative select picks the last entry, which is used after adding a channel. Otherwise the
  // index is clamped to the list: select 5 in a 3-entry combo gives 2.
  ComboBox1->setCurrentIndex(select < 0 ? ComboBox1->count() - 1 : std::min(select, ComboBox1->count() - 1));
}

QString TfrmZnNConfig::AskChannelName() {
  // The name dialog is made for each question and deleted afterwards, so CustCondiName is null
  // between calls. Cancel or a blank name returns an empty string after trimming.
  if (CustCondiName == nullptr) CustCondiName = new TCustCondiName(this);
  QString name;
  CustCondiName->AskName(name, QStringLiteral("저장할 채널명을 입력하세요"), QStringLiteral("채널명"));
  delete CustCondiName;
  CustCondiName = nullptr;
  return name.trimmed();
}

// Switches to the new channel, asks for a name and saves its contents as a new channel under that
// name. The container then learns of it, and the last combo entry is selected.
void TfrmZnNConfig::btnNewBroadSetClick() {
  SetActiveSide(1);
  ComboBox1->setCurrentIndex(0);
  ComboBox1Change();
  const QString name = AskChannelName();
  if (name.isEmpty()) return;
  // If saving fails, nothing is added and the combo stays on the new channel.
  if (!ChannelList->SaveChannel(true, name)) return;
  container_->AddNew(ShareFolder, name);
  ReloadChannelNames(-1);
  ComboBox1Change();
  ShowMessageBox(U(kChannelAddedMessage), TMsgIcon::Information);
}

bool TfrmZnNConfig::btnSaveBroadSetClick() {
  SetActiveSide(1);
  if (ChannelList == nullptr) return false;
  bool saved = false;
  // A named channel (index above 0) is saved in place. The new channel must first get a name, and
  // is then saved as a new channel and selected in the combo.
  if (ComboBox1->currentIndex() > 0) {
    saved = ChannelList->SaveChannel(false);
    if (saved) dirty_.erase(ChannelList);
  } else {
    const QString name = AskChannelName();
    if (name.isEmpty()) return false;
    saved = ChannelList->SaveChannel(true, name);
    if (saved) {
      dirty_.erase(ChannelList);
      container_->AddNew(ShareFolder, name);
      ReloadChannelNames(-1);
      ComboBox1Change();
    }
  }
  // The run time label refreshes even when saving failed.
  lblRunTime->setText(ChannelList->RunTimeText());
  if (saved) ShowMessageBox(QStringLiteral("저장되었습니다"), TMsgIcon::Information);
  return saved;
}

void TfrmZnNConfig::btnDelBroadSetClick() {
  SetActiveSide(1);
  const int index = ComboBox1->currentIndex();
  // The question names the channel it deletes.
  QString question = index > 0 ? QStringLiteral("[") + ComboBox1->currentText() + QStringLiteral("]\r\n\r\n") +
                                     U(kChannelDeleteQuestion)
                               : U(kChannelDeleteQuestion);
  // Schedules that play the channel would be left with a slot that plays nothing.
  const QStringList users = container_->SchedulesUsing(index);
  // When schedules use the channel, the plain question is replaced by one that lists them.
  if (!users.isEmpty())
    question = QStringLiteral("[") + ComboBox1->currentText() + QStringLiteral("] 채널은 스케쥴 ") +
               QStringLiteral("[") + users.join(QStringLiteral("], [")) + QStringLiteral("]") +
               QStringLiteral("에서 방송편성되어 있습니다.\r\n삭제하면 그 스케쥴의 이 채널 순서에는 아무것도 재생되지 않습니다.\r\n\r\n") +
               U(kChannelDeleteQuestion);
  // The question is asked even for the new channel at index 0, but only a named channel is ever
  // deleted.
  if (!AskConfirmation(question) || index <= 0) return;
  // The list is fetched before Delete, because afterwards the index no longer names it. Its
  // pointer is then dropped from dirty_, so leaving never asks about a deleted channel.
  TContsList* deleted = container_->Get(index);
  if (!container_->Delete(index)) return;
  dirty_.erase(deleted);
  // The entry before the deleted one is selected, which is the new channel at worst.
  ReloadChannelNames(index - 1);
  ComboBox1Change();
}

void TfrmZnNConfig::MoveChannelRow(bool up) {
  SetActiveSide(1);
  const int row = ChannelRow();
  // Row 0 is the title row and -1 means no selection, so both stop here.
  if (ChannelList == nullptr || row < 1) return;
  if (!(up ? ChannelList->MoveUp(row - 1) : ChannelList->MoveDown(row - 1))) return;
  dirty_.insert(ChannelList);
  FillChannel();
  // The moved content stays selected: row 3 moved up becomes row 2, and moved down becomes row 4.
  grdBroadList->setCurrentCell(up ? row - 1 : row + 1, 1);
}

void TfrmZnNConfig::btnDelBroadClick() {
  SetActiveSide(1);
  const int row = ChannelRow();
  if (ChannelList == nullptr || row < 1 || !ChannelList->Delete(row - 1)) return;
  dirty_.insert(ChannelList);
  FillChannel();
  // The same row number stays selected after a delete, clamped to the last content, and to row 1
  // when the channel is empty. Deleting row 5 of 5 selects row 4.
  grdBroadList->setCurrentCell(std::min(row, std::max(ChannelList->Count(), 1)), 1);
}

// Returns true when nothing is unsaved or when the user agrees to lose the edits. Agreeing clears
// dirty_, so later checks pass without asking.
bool TfrmZnNConfig::ConfirmLeave() {
  if (dirty_.empty()) return true;
  if (!AskConfirmation(U(kChannelLeaveQuestion))) return false;
  dirty_.clear();
  return true;
}

// ---------------------------------------------------------------- side

void TfrmZnNConfig::SetActiveSide(int side) {
  // Any side other than 0 counts as side 1.
  side_ = side == 0 ? 0 : 1;
  const QString suffix = side_ == 0 ? QStringLiteral("Left") : QStringLiteral("Right");
  TImagePool& pool = TImagePool::Instance();
  const struct {
    TImageButton* button;
    const char* picture;
  } buttons[] = {{btnSearchContents, "FSearch"}, {btnAll, "FAll"},       {btnNewBroadSet, "FAdd"},
                 {btnSaveBroadSet, "FSave"},      {btnDelBroadSet, "FDel"}, {btnBroadUp, "FUp"},
                 {btnBroadDown, "FDown"},         {btnDelBroad, "FDelCont"}};
  // Each button's pictures are its base name plus "Left" or "Right", and "Over" for hover. A
  // button whose picture is missing keeps its current pictures.
  for (const auto& b : buttons) {
    const QString name = QString::fromLatin1(b.picture) + suffix;
    if (pool.Has(name)) b.button->SetPictures(pool.Picture(name), pool.Picture(name + QStringLiteral("Over")));
  }
  for (QLabel* label : {lblTotRunTime, lblRunTime}) {
    QPalette p = label->palette();
    // On the left, the run-time labels are grey with the form's text colour. On the right they are
    // black with light grey text.
    p.setColor(QPalette::Window, side_ == 0 ? ToQColor(kLabelBackLeft) : QColor(Qt::black));
    p.setColor(QPalette::WindowText, side_ == 0 ? palette().color(QPalette::WindowText) : ToQColor(kLabelTextRight));
    label->setPalette(p);
  }
  // The repaint lets paintEvent draw the new side's background.
  update();
}
