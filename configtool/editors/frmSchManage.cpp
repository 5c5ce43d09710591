/*
 * Edits broadcast schedules and the timed slots each one plays. CreateControls builds a
 * fixed-position form whose handlers run through RunGuarded. Each showEvent calls Open and then
 * Load, which fills the channel choices, reloads the process-wide TSchManager and SchCombo from
 * the data module, and selects the schedule in use. SchCombo entry 0 is the new-schedule entry and
 * entry i+1 is manager index i, an offset every handler applies. Each LViewSch row keeps its whole
 * slot in item data roles, from which SlotOf rebuilds it for totals and saves. eventsEnabled_
 * keeps code-driven control changes from setting modified_.
 */
#include "configtool/editors/frmSchManage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTreeWidget>
#include <memory>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/TsQuery.h"
#include "clinicdb/ZnScheduleItem.h"
#include "configtool/data/ContsList.h"
#include "configtool/data/SchManager.h"
#include "configtool/data/ToolLog.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/ZnSetFileDig.h"
#include "configtool/editors/frmCustCondiName.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/ToolMessages.h"
#include "configtool/widgets/frmImagePool.h"
#include "devices/ZnConfig.h"
#include "platform/ErrorBoundary.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "waitdisplay/WQConfig.h"

const char* const kSchNewEntry = "새로만들기";
const char* const kSchSavedMessage = "저장되었습니다";
const char* const kSchNameTakenMessage = "입력하신 스케쥴 명이 이미 존재 합니다. 다시 입력 하십시오.";
const char* const kSchNoChannelMessage = "채널을 선택하여 주세요.";
const char* const kSchNoTimeMessage = "상영시간을 입력해 주세요.";
const char* const kSchDeleteQuestion = "현재 스케쥴을 삭제하시겠습니까?";
const char* const kSchLeaveQuestion = "저장하지 않은 스케쥴 편집 내용이 있습니다.\r\n\r\n저장하지 않고 나가시겠습니까?";

namespace {
// A function-local static: the first editor creates the manager and it then lives for the process.
// SchManager() returns null until then.
std::unique_ptr<TSchManager>& ManagerRef() {
  static std::unique_ptr<TSchManager> manager;
  return manager;
}
// Prefix for names added by hand to SchCombo. SelectedName skips three characters and trims, so "
// A" yields "A".
const QString kSixBlanks = QStringLiteral("      ");
QString U(const char* text) { return QString::fromUtf8(text); }

// Asks for a schedule name with the process-wide dialog, freed afterwards.
QString AskScheduleName(QWidget* parent) {
  // Reuses the global dialog if one exists and always deletes and resets it afterwards, so each
  // question gets a fresh dialog.
  if (CustCondiName == nullptr) CustCondiName = new TCustCondiName(parent);
  QString name;
  CustCondiName->AskName(name, QStringLiteral("저장할 스케줄명을 입력하세요"), QStringLiteral("스케쥴명"));
  delete CustCondiName;
  CustCondiName = nullptr;
  return name;
}
}  // namespace

TSchManager* SchManager() { return ManagerRef().get(); }

// Example: "12 분 5초" takes minutes from the trimmed text before the marker, and seconds from the
// leading digit run of the rest ("5").
void ParseSlotTime(const QString& text, int& minutes, int& seconds) {
  minutes = 0;
  seconds = 0;
  const int mark = text.indexOf(QStringLiteral("분"));
  if (mark < 0) return;
  minutes = LooseStrToInt(text.left(mark).trimmed());
  QString rest = text.mid(mark + 1);
  QString digits;
  // Stops at the first non-digit, so "40초" keeps "40" and a unit with no number keeps nothing.
  for (const QChar c : rest.trimmed()) {
    if (!c.isDigit()) break;
    digits += c;
  }
  seconds = LooseStrToInt(digits);
}

// The inverse of ParseSlotTime: (1, 40) gives "1분 40초". Seconds are not normalized here.
QString SlotTimeText(int minutes, int seconds) {
  return QString::number(minutes) + QStringLiteral("분 ") + QString::number(seconds) + QStringLiteral("초");
}

// ---------------------------------------------------------------- creation

TfrmSch::TfrmSch(TDmZnToolData& data, std::function<bool(const QString&)> notify, QWidget* parent)
    : QWidget(parent), data_(data), notify_(std::move(notify)) {
  setObjectName(QStringLiteral("frmSch"));
  setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  // Later editors reuse the manager that the first one created.
  if (!ManagerRef()) ManagerRef() = std::make_unique<TSchManager>();
  // The file choice starts in the folder last used, else in the share folder.
  lastFolder_ = ReadSchFileDirectory();
  CreateControls();
}

TfrmSch::~TfrmSch() {
  // Only the list is cleared; the manager object stays, so SchManager() remains non-null.
  if (ManagerRef()) ManagerRef()->Clear();
}

void TfrmSch::CreateControls() {
  TImagePool& pool = TImagePool::Instance();
  // A picture missing from the pool becomes a null pixmap. The button lambda and paintEvent both
  // check for that.
  const auto picture = [&pool](const QString& name) { return pool.Has(name) ? pool.Picture(name) : QPixmap(); };
  back_ = picture(QStringLiteral("FSCHBack"));
  // An image button with its pool pictures, or a plain captioned one.
  const auto button = [&](const QString& pic, const QString& caption, int x, int y) {
    auto* b = new TImageButton(this);
    QPixmap normal = picture(pic), over = picture(pic + QStringLiteral("Over"));
    // Without a pool picture, a 72x26 blue button with the caption drawn in white stands in.
    if (normal.isNull()) {
      normal = QPixmap(72, 26);
      normal.fill(QColor(0x3A, 0x6E, 0xA5));
      QPainter painter(&normal);
      painter.setPen(Qt::white);
      painter.drawText(normal.rect(), Qt::AlignCenter, caption);
    }
    // The hover picture falls back to the normal one.
    b->SetPictures(normal, over.isNull() ? normal : over);
    b->move(x, y);
    return b;
  };
  // Turns a member handler into a no-argument callable run under RunGuarded with the given name.
  // Both buttons and signals use it.
  const auto guarded = [this](const char* name, void (TfrmSch::*handler)()) {
    return [this, name, handler] {
      RunGuarded(QString::fromLatin1(name), [this, handler] { (this->*handler)(); });
    };
  };
  const auto click = [&](TImageButton* b, const char* name, void (TfrmSch::*handler)()) {
    auto run = guarded(name, handler);
    b->OnClick = [run](QObject*) { run(); };
  };
  const auto edit = [this](int x, int y) {
    auto* e = new QLineEdit(this);
    e->setGeometry(x, y, 40, 22);
    return e;
  };

  SchCombo = new QComboBox(this);
  SchCombo->setGeometry(20, 20, 260, 24);
  ckMainSchUse = new QCheckBox(QStringLiteral("On Air"), this);
  ckMainSchUse->setGeometry(290, 20, 80, 24);
  btnNewBroadSet = button(QStringLiteral("FAddLeft"), QStringLiteral("새 스케쥴"), 380, 18);
  btnSaveBroadSet = button(QStringLiteral("FSaveLeft"), QStringLiteral("저장"), 460, 18);
  btnDelBroadSet = button(QStringLiteral("FDelLeft"), QStringLiteral("삭제"), 540, 18);

  LViewSch = new QTreeWidget(this);
  LViewSch->setGeometry(20, 60, 320, 480);
  LViewSch->setRootIsDecorated(false);
  LViewSch->setSelectionMode(QAbstractItemView::SingleSelection);
  LViewSch->setSelectionBehavior(QAbstractItemView::SelectRows);
  LViewSch->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LViewSch->setHeaderLabels({QStringLiteral("종류"), QStringLiteral("채널, 챕터"), QStringLiteral("시간")});
  LViewSch->setColumnWidth(0, 80);
  LViewSch->setColumnWidth(1, 140);
  LViewSch->setColumnWidth(2, 80);
  LViewSch->setContextMenuPolicy(Qt::CustomContextMenu);
  btnBroadUp = button(QStringLiteral("FUpLeft"), QStringLiteral("위로"), 350, 60);
  btnBroadDown = button(QStringLiteral("FDownLeft"), QStringLiteral("아래로"), 350, 92);
  btnDelBroad = button(QStringLiteral("FDelContLeft"), QStringLiteral("삭제"), 350, 124);
  pmBroadLst = new QMenu(this);
  connect(pmBroadLst->addAction(QStringLiteral("위로 이동")), &QAction::triggered, this,
          guarded("TfrmSch.Up", &TfrmSch::btnBroadUpClick));
  connect(pmBroadLst->addAction(QStringLiteral("아래로 이동")), &QAction::triggered, this,
          guarded("TfrmSch.Down", &TfrmSch::btnBroadDownClick));
  pmBroadLst->addSeparator();
  connect(pmBroadLst->addAction(QStringLiteral("삭제")), &QAction::triggered, this,
          guarded("TfrmSch.Delete", &TfrmSch::btnDelBroadClick));
  // Maps the click point from the viewport to screen coordinates so the menu opens under the
  // cursor.
  connect(LViewSch, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmBroadLst->popup(LViewSch->viewport()->mapToGlobal(p)); });

  lblTotRunTime = new QLabel(QStringLiteral("총 재생시간 : "), this);
  lblTotRunTime->setGeometry(20, 548, 100, 22);
  lblRunTime = new QLabel(QStringLiteral("00:00"), this);
  lblRunTime->setGeometry(120, 548, 80, 22);

  // The three add rows: a caption above, then the choice, the minute and
  // second boxes with their units, and the add button.
  const auto label = [this](const QString& text, int x, int y, int width) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, y, width, 22);
    return l;
  };
  constexpr int kChoiceX = 450, kMinX = 660, kUnitW = 18, kGap = 4;
  // kSecX = 660 + 40 + 4 + 18 + 4 = 726, and kAddX = 726 + 66 = 792: each box is 40 wide and its
  // unit label is followed by a gap.
  constexpr int kSecX = kMinX + 40 + kGap + kUnitW + kGap;
  constexpr int kAddX = kSecX + 40 + kGap + kUnitW + kGap;
  const auto times = [&](int y, QLineEdit*& min, QLineEdit*& sec, QLabel*& minUnit, QLabel*& secUnit) {
    min = edit(kMinX, y);
    minUnit = label(QStringLiteral("분"), kMinX + 40 + kGap, y, kUnitW);
    sec = edit(kSecX, y);
    secUnit = label(QStringLiteral("초"), kSecX + 40 + kGap, y, kUnitW);
  };

  lblChalRow = label(QStringLiteral("컨텐츠 채널"), kChoiceX, 56, 200);
  ChalCombo = new QComboBox(this);
  ChalCombo->setGeometry(kChoiceX, 80, 200, 24);
  times(80, edChalMin, edChalSec, lblChalMin, lblChalSec);
  btnSch1 = button(QStringLiteral("FTBSch1"), QStringLiteral("채널 추가"), kAddX, 78);

  lblFileRow = label(QStringLiteral("파일"), kChoiceX, 116, 200);
  btnFileOpen = button(QStringLiteral("FOpen"), QStringLiteral("열기"), 0, 138);
  // The button keeps its picture's width: it ends a gap before the minute box.
  btnFileOpen->move(kMinX - kGap - btnFileOpen->width(), 138);
  EdSelectFile = new QLineEdit(this);
  // The file edit spans from the choice column to a gap before the open button.
  EdSelectFile->setGeometry(kChoiceX, 140, btnFileOpen->x() - kGap - kChoiceX, 22);
  // Stays disabled until btnFileOpenClick accepts a file inside the share folder.
  EdSelectFile->setEnabled(false);
  times(140, edFileMin, edFileSec, lblFileMin, lblFileSec);
  BtnSch2 = button(QStringLiteral("FTBSch2"), QStringLiteral("파일 추가"), kAddX, 138);

  lblTVRow = label(QStringLiteral("TV 채널"), kChoiceX, 176, 200);
  TVCombo = new QComboBox(this);
  TVCombo->setGeometry(kChoiceX, 200, 200, 24);
  times(200, edTVMin, edTVSec, lblTVMin, lblTVSec);
  BtnSch3 = button(QStringLiteral("FTBSch3"), QStringLiteral("TV 추가"), kAddX, 198);

  click(btnNewBroadSet, "TfrmSch.btnNewBroadSetClick", &TfrmSch::btnNewBroadSetClick);
  // Wired by hand because its handler returns bool, and click only takes handlers returning void.
  btnSaveBroadSet->OnClick = [this](QObject*) {
    RunGuarded(QStringLiteral("TfrmSch.btnSaveBroadSetClick"), [this] { btnSaveBroadSetClick(); });
  };
  click(btnDelBroadSet, "TfrmSch.btnDelBroadSetClick", &TfrmSch::btnDelBroadSetClick);
  click(btnBroadUp, "TfrmSch.btnBroadUpClick", &TfrmSch::btnBroadUpClick);
  click(btnBroadDown, "TfrmSch.btnBroadDownClick", &TfrmSch::btnBroadDownClick);
  click(btnDelBroad, "TfrmSch.btnDelBroadClick", &TfrmSch::btnDelBroadClick);
  click(btnSch1, "TfrmSch.btnSch1Click", &TfrmSch::btnSch1Click);
  click(BtnSch2, "TfrmSch.BtnSch2Click", &TfrmSch::BtnSch2Click);
  click(BtnSch3, "TfrmSch.BtnSch3Click", &TfrmSch::BtnSch3Click);
  click(btnFileOpen, "TfrmSch.btnFileOpenClick", &TfrmSch::btnFileOpenClick);
  // activated fires only on user choice, not on setCurrentIndex, so Load and btnSaveBroadSetClick
  // select entries without running this handler.
  connect(SchCombo, &QComboBox::activated, this, guarded("TfrmSch.SchComboChange", &TfrmSch::SchComboChange));
  connect(ChalCombo, &QComboBox::activated, this, guarded("TfrmSch.ChalComboChange", &TfrmSch::ChalComboChange));
  connect(ckMainSchUse, &QCheckBox::clicked, this, guarded("TfrmSch.ckMainSchUseClick", &TfrmSch::ckMainSchUseClick));
}

void TfrmSch::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Loaded again each time the main window shows the editor.
  RunGuarded(QStringLiteral("TfrmSch.FormShow"), [this] { Open(device_, display_); });
}

void TfrmSch::paintEvent(QPaintEvent*) {
  if (back_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, back_);
}

// ---------------------------------------------------------------- loading

void TfrmSch::Open(TZnConfig* device, TWQConfig* display) {
  // Only chosenFile_ resets; lastFolder_ and the file edit's text carry over between openings.
  chosenFile_.clear();
  device_ = device;
  display_ = display;
  Load();
}

void TfrmSch::Load() {
  // Events are off while the form resets controls, as in every place that sets them from code.
  eventsEnabled_ = false;
  LViewSch->clear();
  ckMainSchUse->setChecked(false);
  eventsEnabled_ = true;

  QStringList channels;
  data_.GetChannelNames(channels);
  ChalCombo->clear();
  ChalCombo->addItems(channels);
  // Index -1 leaves no channel chosen, so the add buttons ask for a choice first.
  ChalCombo->setCurrentIndex(-1);
  TVCombo->clear();
  TVCombo->addItems(PanelTVChannels());
  TVCombo->setCurrentIndex(-1);

  ReloadSchedules();
  // Manager index of the schedule in use, or negative for none. Index 2 selects entry 3, and
  // SchComboChange is called directly to load its rows.
  const int inUse = SchManager()->IndexOfInUse();
  if (inUse >= 0) {
    SchCombo->setCurrentIndex(inUse + 1);
    SchComboChange();
    eventsEnabled_ = false;
    ckMainSchUse->setChecked(true);
    eventsEnabled_ = true;
  }
  // With nothing in use, entry 0 (new schedule) is selected.
  if (SchCombo->currentIndex() < 0) SchCombo->setCurrentIndex(0);
  ClearTimeEdits();
  RefreshRunTime();
  modified_ = false;
}

QStringList TfrmSch::PanelTVChannels() {
  // Read as the panel reads its device settings: the stored channel options
  // through its own settings object (numbers, one entry each, in order).
  TZnConfig panel(data_);
  panel.SetIniFileName(QStringLiteral("znpanel.ini"));
  panel.LoadDevices();
  QStringList numbers;
  // One entry per channel in the panel's list order, as its number in text.
  for (const TZnChannel& channel : panel.Channels) numbers << QString::number(channel.Number);
  return numbers;
}

void TfrmSch::ReloadSchedules() {
  TSchManager& manager = *SchManager();
  // The manager is refilled from the database before SchCombo is rebuilt. clear() drops the
  // selection, so callers set it again.
  data_.LoadSchedules(manager);
  SchCombo->clear();
  SchCombo->addItem(U(kSchNewEntry));
  for (int i = 0; i < manager.Count(); ++i) SchCombo->addItem(manager.GetDisplayName(i, false));
}

void TfrmSch::ClearTimeEdits() {
  for (QLineEdit* e : {edChalMin, edChalSec, edFileMin, edFileSec, edTVMin, edTVSec}) e->clear();
}

void TfrmSch::SchComboChange() {
  eventsEnabled_ = false;
  LViewSch->clear();
  const int entry = SchCombo->currentIndex();
  // Entry 0 or no selection shows an empty, off-air list.
  if (entry <= 0) {
    ckMainSchUse->setChecked(false);
  } else {
    const TSchManager& manager = *SchManager();
    const int i = entry - 1;
    ckMainSchUse->setChecked(manager.GetInUse(i));
    const int id = manager.GetId(i);
    const int count = data_.CountScheduleItems(id);
    const auto& modes = MediaModeNames();
    // Slot positions are 1-based, from 1 to the stored count.
    for (int position = 1; position <= count; ++position) {
      TZnSchedule item;
      data_.GetScheduleItem(item, id, position);
      // An unknown mode becomes ummNone so that AddSlotRow's MediaModeNames lookup stays in range.
      if (item.Mode >= modes.size()) item.Mode = ummNone;
      AddSlotRow(item);
    }
  }
  RefreshRunTime();
  // Rows were added with events off, so loading leaves modified_ false.
  eventsEnabled_ = true;
  modified_ = false;
}

void TfrmSch::ckMainSchUseClick() {
  if (!eventsEnabled_) return;
  // Only the list changes; the save writes it.
  SchManager()->SetInUse(SchCombo->currentIndex() - 1, ckMainSchUse->isChecked());
  modified_ = true;
}

bool TfrmSch::ConfirmLeave() {
  if (!modified_) return true;
  if (!AskConfirmation(U(kSchLeaveQuestion))) return false;
  // Cleared once the user agrees, so a second call does not ask again.
  modified_ = false;
  return true;
}

// ---------------------------------------------------------------- schedules

QString TfrmSch::SelectedName() const { return TrimSpaces(SchCombo->currentText().mid(3)); }

void TfrmSch::btnNewBroadSetClick() {
  // The schedule row is written at once under the blank-prefixed shown name, then added to the
  // combo and the manager with id -1, not in use, and with an empty slot list.
  const QString name = AskScheduleName(this);
  if (name.isEmpty()) return;
  const QString shown = kSixBlanks + name;
  // 0 means a message has already been shown (name taken or write failed).
  if (AddNewSchedule(shown) == 0) return;
  eventsEnabled_ = false;
  ckMainSchUse->setChecked(false);
  eventsEnabled_ = true;
  SchCombo->addItem(shown);
  SchCombo->setCurrentIndex(SchCombo->count() - 1);
  SchManager()->Add(-1, name, false);
  LViewSch->clear();
  RefreshRunTime();
  modified_ = false;
}

bool TfrmSch::btnSaveBroadSetClick() {
  const bool isNew = SchCombo->currentIndex() <= 0;
  QString name;
  bool onAir = false;
  // An existing schedule keeps the manager's on-air flag. A new one asks for a name and takes the
  // check box.
  if (!isNew) {
    name = SelectedName();
    onAir = SchManager()->GetInUse(SchCombo->currentIndex() - 1);
  } else {
    name = AskScheduleName(this);
    if (name.isEmpty()) return false;
    onAir = ckMainSchUse->isChecked();
  }
  // A new schedule's row is written with its slots: a failed save leaves
  // no empty schedule behind.
  if (!StoreSlots(name, onAir, isNew)) return false;
  if (isNew) {
    SchCombo->addItem(kSixBlanks + name);
    SchManager()->Add(-1, name, false);
    SchCombo->setCurrentIndex(SchCombo->count() - 1);
    // The new entry's manager flag follows the check box, matching what StoreSlots wrote.
    SchManager()->SetInUse(SchCombo->currentIndex() - 1, onAir);
  }

  const int entry = SchCombo->currentIndex();
  ReloadSchedules();
  // Restores the previous entry after the rebuild, clamped if the list shrank: entry 5 with five
  // entries in all becomes index 4.
  SchCombo->setCurrentIndex(std::min(entry, SchCombo->count() - 1));
  modified_ = false;
  // The panel is notified only after a successful store.
  if (notify_) notify_(QStringLiteral("SCHEDULE REFRESH"));
  ShowMessageBox(U(kSchSavedMessage), TMsgIcon::Information);
  return true;
}

int TfrmSch::AddNewSchedule(const QString& name) {
  // A taken name is reported here and nothing is written.
  if (!data_.IsScheduleNameFree(name)) {
    ShowMessageBox(U(kSchNameTakenMessage), TMsgIcon::Information);
    return 0;
  }
  const int id = data_.AddSchedule(name, false);
  if (id != 0) return id;
  // The name was free: either its row could not be written, which the data
  // module has reported, or another PC took the name meanwhile.
  bool taken = false;
  // The second check may throw because the insert broke the transaction. taken then stays false,
  // so only the data module's report is shown.
  try {
    taken = !data_.IsScheduleNameFree(name);
  } catch (const EDbError&) {
    // The transaction the insert broke: that failure is the one reported.
  }
  if (taken) ShowMessageBox(U(kSchNameTakenMessage), TMsgIcon::Information);
  return 0;
}

bool TfrmSch::StoreSlots(const QString& name, bool onAir, bool isNew) {
  // The rows as slots, in list order; the device settings keep them.
  std::vector<TZnSchedule> items;
  // Null when no device settings were given; then only the database is written.
  TZnScheduleList* buffer = device_ ? &device_->Schedules : nullptr;
  // The device buffer is refilled in list order with the same slots that go to the database.
  if (buffer) buffer->Clear();
  for (int r = 0; r < LViewSch->topLevelItemCount(); ++r) {
    // Each row's slot as it was loaded or added: what the user did not
    // edit is written back unchanged (a TV slot's channel, a DVD chapter).
    TZnSchedule slot = SlotOf(*LViewSch->topLevelItem(r));
    // Every slot carries the schedule name it is saved under.
    slot.ScheduleName = name;
    items.push_back(slot);
    if (buffer) buffer->Add(slot);
  }

  // Slots and the on-air flag together: a failing step shows its message and
  // breaks the transaction; the commit's own failure is reported only when no
  // step has reported one.
  const int shownBefore = static_cast<int>(ShownMessages().size());
  try {
    TToolTransaction transaction;
    // Returning inside the try skips Commit; each step has already shown its own message.
    if (isNew && AddNewSchedule(name) == 0) return false;
    if (!data_.ReplaceScheduleItems(name, items)) return false;
    data_.SetScheduleUse(name, onAir ? 1 : 0);
    transaction.Commit();
    return true;
  } catch (const EDbError& e) {
    ToolLog().Write(QStringLiteral("SAVE ERROR WQSCHSUB"), e.Message());
    if (ShownMessages().size() == shownBefore) ShowMessageBox(e.Message(), TMsgIcon::Error);
    return false;
  }
}

void TfrmSch::btnDelBroadSetClick() {
  // Entry 0 is not a stored schedule.
  if (SchCombo->currentIndex() <= 0) return;
  if (!AskConfirmation(U(kSchDeleteQuestion))) return;
  const bool deleted = data_.DeleteSchedule(SelectedName());
  // Reloads whether or not the delete succeeded, selecting the schedule in use again.
  Load();
  // The panel may be playing the deleted schedule.
  if (deleted && notify_) notify_(QStringLiteral("SCHEDULE REFRESH"));
}

// ---------------------------------------------------------------- slots

namespace {
// The slot a row stands for, kept with the row (moves keep it too).
enum SlotRole { kModeRole = Qt::UserRole, kItemRole, kChannelRole, kMinutesRole, kSecondsRole };
}  // namespace

void TfrmSch::AddRow(const QString& mode, const QString& item, int minutes, int seconds) {
  TZnSchedule slot;
  slot.SetModeByName(mode);
  slot.ItemName = item;
  // The item text is parsed as a channel, and only TV slots keep the result. Every other mode
  // stores channel 0.
  slot.SetChannelText(item);
  if (slot.Mode != ummTVMode) slot.Channel = 0;
  slot.Minutes = minutes;
  slot.Seconds = seconds;
  AddSlotRow(slot);
}

void TfrmSch::AddSlotRow(const TZnSchedule& slot) {
  // A TV or DVD slot stored without a name shows its channel or chapter.
  QString item = slot.ItemName;
  // The display falls back to the channel number; the stored ItemName stays empty in the roles.
  if (item.isEmpty() && (slot.Mode == ummTVMode || slot.Mode == ummDVDMode)) item = QString::number(slot.Channel);
  auto* row = new QTreeWidgetItem({MediaModeNames()[slot.Mode], item, SlotTimeText(slot.Minutes, slot.Seconds)});
  // The roles keep the raw slot fields, so SlotOf returns what was loaded or added, not the shown
  // text.
  row->setData(0, kModeRole, int(slot.Mode));
  row->setData(0, kItemRole, slot.ItemName);
  row->setData(0, kChannelRole, slot.Channel);
  row->setData(0, kMinutesRole, slot.Minutes);
  row->setData(0, kSecondsRole, slot.Seconds);
  LViewSch->addTopLevelItem(row);
  if (eventsEnabled_) modified_ = true;  // not while a stored schedule loads
}

// Fields not kept in a role take TZnSchedule's defaults.
TZnSchedule TfrmSch::SlotOf(const QTreeWidgetItem& row) {
  TZnSchedule slot;
  // The role holds an int, and the mode field is cast back to 8 bits.
  slot.Mode = static_cast<std::uint8_t>(row.data(0, kModeRole).toInt());
  slot.ItemName = row.data(0, kItemRole).toString();
  slot.Channel = row.data(0, kChannelRole).toInt();
  slot.Minutes = row.data(0, kMinutesRole).toInt();
  slot.Seconds = row.data(0, kSecondsRole).toInt();
  return slot;
}

bool TfrmSch::ReadTime(QLineEdit* min, QLineEdit* sec, int& minutes, int& seconds) {
  // One empty box is allowed. Only both empty is refused.
  if (min->text().isEmpty() && sec->text().isEmpty()) {
    ShowMessageBox(U(kSchNoTimeMessage), TMsgIcon::Information);
    return false;
  }
  minutes = LooseStrToInt(min->text());
  seconds = LooseStrToInt(sec->text());
  // Excess seconds carry into minutes: boxes read as 0 and 130 give 2 and 10.
  if (seconds >= 60) {
    minutes += seconds / 60;
    seconds %= 60;
  }
  return true;
}

void TfrmSch::btnSch1Click() {
  int minutes = 0, seconds = 0;
  if (ChalCombo->currentIndex() < 0) {
    ShowMessageBox(U(kSchNoChannelMessage), TMsgIcon::Information);
    return;
  }
  if (!ReadTime(edChalMin, edChalSec, minutes, seconds)) return;
  // Adds a row in the mode named at ummKOVAMode, with the channel name as the item.
  AddRow(MediaModeNames()[ummKOVAMode], ChalCombo->currentText(), minutes, seconds);
  RefreshRunTime();
}

void TfrmSch::BtnSch2Click() {
  int minutes = 0, seconds = 0;
  if (EdSelectFile->text().isEmpty()) {
    ShowMessageBox(U(kSchNoChannelMessage), TMsgIcon::Information);
    return;
  }
  if (!ReadTime(edFileMin, edFileSec, minutes, seconds)) return;
  AddRow(MediaModeNames()[ummFileMode], EdSelectFile->text(), minutes, seconds);
  // After a file or TV row is added, all six time boxes are cleared.
  ClearTimeEdits();
  RefreshRunTime();
}

void TfrmSch::BtnSch3Click() {
  int minutes = 0, seconds = 0;
  if (TVCombo->currentIndex() < 0) {
    ShowMessageBox(U(kSchNoChannelMessage), TMsgIcon::Information);
    return;
  }
  if (!ReadTime(edTVMin, edTVSec, minutes, seconds)) return;
  AddRow(MediaModeNames()[ummTVMode], TVCombo->currentText(), minutes, seconds);
  ClearTimeEdits();
  RefreshRunTime();
}

void TfrmSch::ChalComboChange() {
  if (ChalCombo->currentIndex() < 0) return;
  // The channel's run time as the channel editor shows it.
  int minutes = 0, seconds = 0;
  // The boxes are filled with the channel's run time, computed against the share folder, so adding
  // a channel row needs no typing.
  ChannelRunTime(data_, ChalCombo->currentText(), ShareFolder(), minutes, seconds);
  edChalMin->setText(QString::number(minutes));
  edChalSec->setText(QString::number(seconds));
}

QString TfrmSch::ShareFolder() const {
  // Display settings win. Otherwise the registered share folder is used, or the executable's
  // folder when it is blank.
  if (display_) return display_->ShareFolder;
  const QString share = ReadShareDirectory();
  return WithTrailingBackslash(share.trimmed().isEmpty() ? Folders::Executable() : share, true);
}

void TfrmSch::btnFileOpenClick() {
  const QString share = ShareFolder();
  const QString shareNative = Paths::FromWindows(share);
  TZnSetFileDig chooser;
  // Start folder order: the last folder used, then the share folder in native form, then the file
  // system root.
  if (!lastFolder_.isEmpty() && QDir(lastFolder_).exists())
    chooser.SetInitialDir(lastFolder_);
  else if (!shareNative.isEmpty() && QDir(shareNative).exists())
    chooser.SetInitialDir(shareNative);
  else
    chooser.SetInitialDir(QDir::rootPath());
  chooser.Execute();
  const QString file = chooser.GetFileName();
  if (file.isEmpty()) return;
  const QFileInfo info(file);
  lastFolder_ = info.absolutePath();
  chosenFile_ = file;
  // Image files get 3 seconds as their default time.
  if (TZnSetFileDig::IsImageFile(file)) edFileSec->setText(QStringLiteral("3"));
  // Only files below the share folder: the panel plays the path relative to it.
  const QString windowsPath = Paths::ToWindows(QDir::cleanPath(info.absoluteFilePath()));
  const QString windowsShare = Paths::ToWindows(share);
  // The path must lie under the share folder, compared case-insensitively. With share "D:\Share\"
  // and "d:\share\img\a.jpg", the edit shows "img\a.jpg".
  if (!windowsShare.isEmpty() && windowsShare.endsWith(QLatin1Char('\\')) &&
      windowsPath.toLower().startsWith(windowsShare.toLower()) && windowsPath.size() > windowsShare.size()) {
    EdSelectFile->setText(windowsPath.mid(windowsShare.size()));
    // The folder is stored persistently only for an accepted file.
    WriteSchFileDirectory(lastFolder_);
    EdSelectFile->setEnabled(true);
  } else {
    ShowMessageBox(QStringLiteral("컨텐츠 공유디렉토리 안의 파일이 아닙니다.\r\n\r\n컨텐츠 공유디렉토리는 ") + share +
                       QStringLiteral(" 입니다."),
                   TMsgIcon::Information);
  }
}

// ---------------------------------------------------------------- moving

void TfrmSch::MoveRow(int from, int to) {
  // Take and insert move the same item, so its data roles move with it.
  QTreeWidgetItem* row = LViewSch->takeTopLevelItem(from);
  LViewSch->insertTopLevelItem(to, row);
  modified_ = true;
}

void TfrmSch::btnBroadUpClick() {
  QTreeWidgetItem* row = LViewSch->currentItem();
  if (!row || !row->isSelected()) return;
  const int index = LViewSch->indexOfTopLevelItem(row);
  if (index <= 0) return;
  MoveRow(index, index - 1);
  // The item is reselected because taking it out of the list drops the selection.
  LViewSch->setCurrentItem(row);
}

void TfrmSch::btnBroadDownClick() {
  QTreeWidgetItem* row = LViewSch->currentItem();
  if (!row || !row->isSelected()) return;
  const int index = LViewSch->indexOfTopLevelItem(row);
  // No-op for the last row or for a row not found.
  if (index < 0 || index >= LViewSch->topLevelItemCount() - 1) return;
  // Moving down lifts the next row above it: at index 2, row 3 is taken and inserted at 2.
  MoveRow(index + 1, index);
  LViewSch->setCurrentItem(row);
}

void TfrmSch::btnDelBroadClick() {
  QTreeWidgetItem* row = LViewSch->currentItem();
  if (!row || !row->isSelected()) return;
  const int index = LViewSch->indexOfTopLevelItem(row);
  // The item is freed after it leaves the list.
  delete LViewSch->takeTopLevelItem(index);
  modified_ = true;
  RefreshRunTime();
  if (LViewSch->topLevelItemCount() > 0) {
    // Selects the row above, or the new first row when index 0 was deleted, since max(0, -1) is 0.
    LViewSch->setCurrentItem(LViewSch->topLevelItem(std::max(0, index - 1)));
  } else {
    LViewSch->setCurrentItem(nullptr);
    LViewSch->clearSelection();
  }
}

void TfrmSch::RefreshRunTime() {
  int minutes = 0, seconds = 0;
  for (int r = 0; r < LViewSch->topLevelItemCount(); ++r) {
    const TZnSchedule slot = SlotOf(*LViewSch->topLevelItem(r));
    minutes += slot.Minutes;
    seconds += slot.Seconds;
  }
  // Totals carry once at the end: 1:40 plus 0:50 sums to 1 minute 90 seconds and shows "02:30".
  // Minutes past 99 simply widen the text.
  minutes += seconds / 60;
  seconds %= 60;
  lblRunTime->setText(QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0')));
}
