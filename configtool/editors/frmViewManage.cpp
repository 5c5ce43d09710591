/*
 * Builds the wait-display settings editor, lets the user change it against a live preview, and
 * saves it. The constructor places every control at fixed pixel positions, routes each signal
 * through RunGuarded, and starts a timer that steps the preview through toggled rooms. SetConfig
 * copies a TWQConfig into the controls, ControlsToConfig reads them back, and BtnOKClick saves a
 * copy before overwriting the held config and notifying. Per-room sub-header texts live in
 * subHeaderTexts_, and per-room phrase indexes live in cbPCVoice item data; both are written back
 * when the chosen room changes. File pickers keep only file names, and full paths are rebuilt from
 * the share folder.
 */
#include "configtool/editors/frmViewManage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "alerts/ShowAlert.h"
#include "alerts/VoiceAlert.h"
#include "clinicdb/TextHelpers.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ToolLog.h"
#include "configtool/data/WQConfigSave.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/ToolSoundTest.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/frmImagePool.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "waitdisplay/WQConfig.h"
#include "waitdisplay/ZnAdvPan.h"
#include "waitdisplay/ZnWaitPan.h"

// Shown by BtnOKClick only after SaveWQConfig succeeded and the held settings were replaced.
const char* const kScreenSavedMessage = "화면관리가 저장되었습니다.";

namespace {

// Runs a function once when the watched window is hidden or closed.
class TCloseWatcher : public QObject {
 public:
  // The watcher is a child of the watched object, so it is destroyed together with it and never
  // outlives the callback's target.
  TCloseWatcher(QObject* watched, std::function<void()> closed) : QObject(watched), closed_(std::move(closed)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && closed_) {
      // The callback is moved out and cleared before it runs, so a Close followed by a Hide, or an
      // event raised from inside the callback, runs it at most once.
      auto closed = std::move(closed_);
      closed_ = nullptr;
      RunGuarded(QStringLiteral("화면관리"), closed);
    }
    // Returning false lets the watched window handle every event normally; the watcher only
    // observes.
    return false;
  }

 private:
  std::function<void()> closed_;
};

// The last entry of cbWaitHeader2; when it is chosen, or when a stored text matches no other
// entry, the free-text edit is enabled.
const char* const kDirectInput = "직접입력";

// The name after the last folder separator.
QString FileNamePart(const QString& path) {
  qsizetype pos = -1;
  // Takes the rightmost of the three separators, so "C:\wq\skin\call.wav" gives "call.wav" and
  // "D:x.wav" gives "x.wav"; with no separator pos stays -1 and mid(0) returns the whole string.
  for (QChar sep : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')}) pos = std::max(pos, path.lastIndexOf(sep));
  return path.mid(pos + 1);
}

// A native path of a file in the share folder (Windows form), found
// case-insensitively.
QString SharePath(const QString& shareFolder, const QString& sub, const QString& name) {
  // The parts are joined by plain concatenation, so shareFolder must already end with a backslash,
  // and sub carries its own trailing backslash when a name follows it.
  return Paths::Resolve(Paths::FromWindows(shareFolder + sub + name));
}

// A group box that reports its resizing (the preview is placed by hand).
class TResizeBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  // Left empty until set; while it is empty a resize does nothing extra, which is why
  // CreateControls also places the preview directly once.
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QGroupBox::resizeEvent(event);
    if (OnResize) RunGuarded(QStringLiteral("TfrmView.Resize"), OnResize);
  }
};

}  // namespace

// ---------------------------------------------------------------- the editor

QString TfrmView::SampleName() { return QStringLiteral("홍길동"); }

// The sound tester is created before the controls. CreateControls must run before AssignPictures
// because AssignPictures sets the pictures of btnOk.
TfrmView::TfrmView(TDmZnToolData& data, std::function<bool(const QString&)> notify, QWidget* parent)
    : QWidget(parent), data_(data), notify_(std::move(notify)) {
  setObjectName(QStringLiteral("frmView"));
  setWindowTitle(QStringLiteral("화면관리"));
  sound_ = new TToolSoundTest(this);
  CreateControls();
  AssignPictures();
}

TfrmView::~TfrmView() = default;

// Each helper lambda creates a child at a fixed geometry and gives it the member's own name as
// objectName. Signals are connected only after all controls exist, so the handlers can reach any
// member.
void TfrmView::CreateControls() {
  const auto group = [this](const QString& title, int x, int y, int w, int h) {
    auto* box = new QGroupBox(title, this);
    box->setGeometry(x, y, w, h);
    return box;
  };
  const auto label = [](QWidget* p, const QString& text, int x, int y, int w = 90) {
    auto* l = new QLabel(text, p);
    l->setGeometry(x, y, w, 20);
    return l;
  };
  const auto check = [](QWidget* p, const QString& name, const QString& text, int x, int y, int w = 280) {
    auto* c = new QCheckBox(text, p);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 20);
    return c;
  };
  const auto slider = [](QWidget* p, const QString& name, int lo, int hi, int x, int y, int w) {
    auto* s = new QSlider(Qt::Horizontal, p);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setGeometry(x, y, w, 22);
    return s;
  };
  const auto combo = [](QWidget* p, const QString& name, int x, int y, int w) {
    auto* c = new QComboBox(p);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 22);
    return c;
  };
  const auto button = [](QWidget* p, const QString& name, const QString& text, int x, int y, int w = 30) {
    auto* b = new QPushButton(text, p);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 22);
    return b;
  };
  const auto edit = [](QWidget* p, const QString& name, int x, int y, int w, bool readOnly = false) {
    auto* e = new QLineEdit(p);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 22);
    e->setReadOnly(readOnly);
    return e;
  };

  // Rooms shown: the chosen ones on the left, all treatment rooms on the right.
  QGroupBox* rooms = group(QStringLiteral("대기 진료실"), 0, 0, 300, 170);
  label(rooms, QStringLiteral("선택(&C)"), 10, 18);
  label(rooms, QStringLiteral("전체(&A)"), 170, 18);
  LBoxSelect = new QListWidget(rooms);
  LBoxSelect->setObjectName(QStringLiteral("LBoxSelect"));
  LBoxSelect->setGeometry(10, 40, 120, 120);
  LBoxList = new QListWidget(rooms);
  LBoxList->setObjectName(QStringLiteral("LBoxList"));
  LBoxList->setGeometry(170, 40, 120, 120);
  BtnAddJin = button(rooms, QStringLiteral("BtnAddJin"), QStringLiteral("◀"), 135, 70);
  BtnRemoveJin = button(rooms, QStringLiteral("BtnRemoveJin"), QStringLiteral("▶"), 135, 110);

  // The wait windows.
  QGroupBox* wait = group(QStringLiteral("대기창"), 0, 175, 300, 420);
  label(wait, QStringLiteral("가로 개수"), 10, 22, 60);
  CBoxWaitColCount = combo(wait, QStringLiteral("CBoxWaitColCount"), 75, 22, 60);
  // Item index is the count minus one (index 0 means one column); SetConfig and ControlsToConfig
  // both rely on this offset.
  for (int i = 1; i <= 8; ++i) CBoxWaitColCount->addItem(QString::number(i));
  label(wait, QStringLiteral("세로 개수"), 150, 22, 60);
  CBoxWaitRowCount = combo(wait, QStringLiteral("CBoxWaitRowCount"), 215, 22, 60);
  // Same offset as the column combo: index 0 means one row.
  for (int i = 1; i <= 4; ++i) CBoxWaitRowCount->addItem(QString::number(i));
  int y = 50;
  ChkWaitHeader = check(wait, QStringLiteral("ChkWaitHeader"), QStringLiteral("진료실 이름"), 10, y, 135);
  ChkWaitFooter = check(wait, QStringLiteral("ChkWaitFooter"), QStringLiteral("대기환자 명수"), 150, y, 140);
  y += 24;
  ChkWaitOrder = check(wait, QStringLiteral("ChkWaitOrder"), QStringLiteral("대기환자 순서"), 10, y, 135);
  ChkWaitType = check(wait, QStringLiteral("ChkWaitType"), QStringLiteral("대기형태 표시(응급등)"), 150, y, 145);
  y += 24;
  ChkWaitTime = check(wait, QStringLiteral("ChkWaitTime"), QStringLiteral("접수시간 표시"), 10, y, 135);
  ChkWaitPatient = check(wait, QStringLiteral("ChkWaitPatient"), QStringLiteral("환자 리스트 표시"), 150, y, 145);
  y += 24;
  ChkWaitHideName = check(wait, QStringLiteral("ChkWaitHideName"), QStringLiteral("대기환자 이름숨김"), 10, y, 135);
  ChkWaitLocLeft = check(wait, QStringLiteral("ChkWaitLocLeft"), QStringLiteral("대기정보 좌측 표시"), 150, y, 145);
  y += 30;
  ChkWaitScroll = check(wait, QStringLiteral("ChkWaitScroll"), QStringLiteral("대기환자 넘칠 때 상하로 스크롤 하기"), 10, y);
  y += 24;
  label(wait, QStringLiteral("스크롤 속도"), 10, y, 80);
  // Scroll speed is limited to 1..5 and is stored unchanged as ScrollPatientSpeed.
  TBarWaitScrollSpeed = slider(wait, QStringLiteral("TBarWaitScrollSpeed"), 1, 5, 95, y, 190);
  y += 34;
  ChkWaitToggled = check(wait, QStringLiteral("ChkWaitToggled"), QStringLiteral("하나의 대기창에 여러 진료과 토글"), 10, y);
  y += 24;
  label(wait, QStringLiteral("토글 간격"), 10, y, 80);
  CBoxToggleInterval = combo(wait, QStringLiteral("CBoxToggleInterval"), 95, y, 60);
  // Entries show 1..15, but the stored ToggleTime is the zero-based index (0..14), and the preview
  // timer derives its period from that index.
  for (int i = 1; i <= 15; ++i) CBoxToggleInterval->addItem(QString::number(i));
  label(wait, QStringLiteral("초"), 160, y, 30);

  // Sub-header lines of the rooms.
  QGroupBox* sub = group(QStringLiteral("진료실 부가정보 표시(&H)"), 0, 480, 300, 115);
  // The wait group is shrunk to end at y 475, so the sub-header group placed at y 480 no longer
  // overlaps it.
  wait->setGeometry(0, 175, 300, 300);
  ChkWaitHeader2 = check(sub, QStringLiteral("ChkWaitHeader2"), QStringLiteral("사용"), 10, 22, 60);
  label(sub, QStringLiteral("진료실명"), 10, 48, 60);
  cbSubHeader = combo(sub, QStringLiteral("cbSubHeader"), 75, 48, 100);
  // Holds the doctor entries, the preset texts and the direct-input entry; choosing a preset
  // copies its text into EditWaitHeader2.
  cbWaitHeader2 = combo(sub, QStringLiteral("cbWaitHeader2"), 180, 48, 110);
  EditWaitHeader2 = edit(sub, QStringLiteral("EditWaitHeader2"), 10, 80, 280);

  // The preview.
  auto* skin = new TResizeBox(QStringLiteral("화면 스킨"), this);
  skin->setGeometry(305, 0, 390, 330);
  GroupSkin = skin;
  // The preview wait panel reads from the same data module that the editor uses.
  WaitPanel = new TZnWaitPanel(&data_, GroupSkin);
  WaitPanel->setObjectName(QStringLiteral("PreviewWaitPanel"));
  AdvPanel = new TZnAdvertisePanel(GroupSkin);
  AdvPanel->setObjectName(QStringLiteral("PreviewAdvPanel"));
  // The handler is set only after both panels exist. The direct call places them for the initial
  // 390x330 box: the wait panel at (12,20) with size 366x224, and the advert panel at y 254 with
  // size 366x40.
  skin->OnResize = [this] { PlacePreview(); };
  PlacePreview();

  // Fonts and colours.
  QGroupBox* fonts = group(QStringLiteral("글꼴 변경(&U)"), 305, 335, 390, 200);
  LBoxFontList = new QListWidget(fonts);
  LBoxFontList->setObjectName(QStringLiteral("LBoxFontList"));
  LBoxFontList->setGeometry(10, 20, 140, 170);
  LBoxFontList->addItems({QStringLiteral("진료실 이름"), QStringLiteral("진료실 부가정보"), QStringLiteral("대기환자 목록"),
                          QStringLiteral("대기환자 명수"), QStringLiteral("광고창"), QStringLiteral("진료중인 환자"),
                          QStringLiteral("응급 환자"), QStringLiteral("검사대기 환자"), QStringLiteral("예약 환자")});
  LabFontName = label(fonts, QString(), 160, 22, 220);
  LabFontName->setObjectName(QStringLiteral("LabFontName"));
  LabFontSize = label(fonts, QString(), 160, 46, 100);
  LabFontSize->setObjectName(QStringLiteral("LabFontSize"));
  LabFontAttr = label(fonts, QString(), 160, 70, 200);
  LabFontAttr->setObjectName(QStringLiteral("LabFontAttr"));
  BtnFont = button(fonts, QStringLiteral("BtnFont"), QStringLiteral("글꼴(&F)"), 290, 46, 90);
  LabColor = label(fonts, QStringLiteral("글자색"), 160, 100, 50);
  PanColor = new QLabel(fonts);
  PanColor->setObjectName(QStringLiteral("PanColor"));
  PanColor->setGeometry(215, 100, 60, 22);
  BtnColor = button(fonts, QStringLiteral("BtnColor"), QStringLiteral("글자색(&C)"), 290, 100, 90);
  BtnLoadSkin = button(fonts, QStringLiteral("BtnLoadSkin"), QStringLiteral("불러오기(&O)"), 160, 160, 105);
  BtnSaveSkin = button(fonts, QStringLiteral("BtnSaveSkin"), QStringLiteral("저장하기(&S)"), 275, 160, 105);

  // The call: popup, sound, voice.
  QGroupBox* call = group(QStringLiteral("호출 알림"), 700, 0, 300, 230);
  label(call, QStringLiteral("표시시간"), 10, 22, 60);
  label(call, QStringLiteral("사용안함"), 75, 44, 60);
  label(call, QStringLiteral("10초"), 255, 44, 40);
  TBarAlertTime = slider(call, QStringLiteral("TBarAlertTime"), 0, 10, 75, 22, 215);
  label(call, QStringLiteral("알림창 크기"), 10, 68, 70);
  // Read-only; its text changes only through SetAlertSize, which keeps alertWidth_ and
  // alertHeight_ in step.
  EditAlertSize = edit(call, QStringLiteral("EditAlertSize"), 85, 68, 170, true);
  BtnAlertSize = button(call, QStringLiteral("BtnAlertSize"), QStringLiteral("..."), 260, 68);
  label(call, QStringLiteral("호출음 파일"), 10, 96, 70);
  EditAlertSound = edit(call, QStringLiteral("EditAlertSound"), 85, 96, 135, true);
  BtnSoundFile = button(call, QStringLiteral("BtnSoundFile"), QStringLiteral("..."), 225, 96);
  BtnPlaySound = button(call, QStringLiteral("BtnPlaySound"), QStringLiteral("▶"), 260, 96);
  ChkVoiceAlert = check(call, QStringLiteral("ChkVoiceAlert"), QStringLiteral("음성 호출 사용"), 10, 128);
  label(call, QStringLiteral("진료실명"), 10, 156, 70);
  cbPCVoice = combo(call, QStringLiteral("cbPCVoice"), 85, 156, 205);
  label(call, QStringLiteral("호출음성"), 10, 186, 70);
  cbType = combo(call, QStringLiteral("cbType"), 85, 186, 170);
  // Rows follow CallPhrases order, so the phrase value stored per room in cbPCVoice is a row index
  // into this combo.
  for (const TCallPhrase& phrase : CallPhrases()) cbType->addItem(phrase.Destination);
  BtnPlayVoice = button(call, QStringLiteral("BtnPlayVoice"), QStringLiteral("▶"), 260, 186);

  // The advert.
  QGroupBox* adv = group(QStringLiteral("광고창"), 700, 235, 300, 180);
  label(adv, QStringLiteral("표출 속도"), 10, 22, 70);
  TBarAdvSpeed = slider(adv, QStringLiteral("TBarAdvSpeed"), 0, 5, 85, 22, 205);
  label(adv, QStringLiteral("광고 문구"), 10, 50, 70);
  MemoAdvText = new QPlainTextEdit(adv);
  MemoAdvText->setObjectName(QStringLiteral("MemoAdvText"));
  MemoAdvText->setGeometry(85, 50, 205, 85);
  label(adv, QStringLiteral("배경 그림"), 10, 145, 70);
  EditAdvImage = edit(adv, QStringLiteral("EditAdvImage"), 85, 145, 170, true);
  BtnAdvImageFileOpen = button(adv, QStringLiteral("BtnAdvImageFileOpen"), QStringLiteral("..."), 260, 145);

  // Volumes.
  QGroupBox* vol = group(QStringLiteral("볼륨"), 700, 420, 300, 105);
  label(vol, QStringLiteral("호출음볼륨 호출시"), 10, 20, 110);
  FCallVolume = slider(vol, QStringLiteral("FCallVolume"), 0, 100, 125, 20, 165);
  label(vol, QStringLiteral("배경볼륨"), 10, 48, 110);
  FBkModeVolume = slider(vol, QStringLiteral("FBkModeVolume"), 0, 100, 125, 48, 165);
  label(vol, QStringLiteral("컨텐츠볼륨"), 10, 76, 110);
  TFlashVolume = slider(vol, QStringLiteral("TFlashVolume"), 0, 100, 125, 76, 165);

  // The share folder.
  QGroupBox* share = group(QStringLiteral("공유 디렉토리"), 700, 530, 300, 55);
  EditShareDir = edit(share, QStringLiteral("EditShareDir"), 10, 22, 245, true);
  BtnShareDir = button(share, QStringLiteral("BtnShareDir"), QStringLiteral("..."), 260, 22);

  // The image button reports clicks through its own OnClick callback, not through a Qt signal.
  btnOk = new TImageButton(this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setGeometry(880, 595, 110, 45);

  // Events. Every handler runs guarded: no exception leaves an event.
  const auto guarded = [this](const char* name, void (TfrmView::*handler)()) {
    // Binds a member handler into a slot; the name string becomes RunGuarded's label, so a failure
    // can be traced to the handler that raised it.
    return [this, name, handler] { RunGuarded(QString::fromLatin1(name), [this, handler] { (this->*handler)(); }); };
  };
  for (QCheckBox* c : {ChkWaitHeader, ChkWaitFooter, ChkWaitScroll, ChkWaitOrder, ChkWaitType, ChkWaitLocLeft,
                       ChkWaitTime, ChkWaitPatient, ChkWaitHideName, ChkWaitHeader2})
    connect(c, &QCheckBox::clicked, this, guarded("TfrmView.RefreshPreview", &TfrmView::RefreshPreview));
  for (QComboBox* c : {CBoxWaitColCount, CBoxWaitRowCount, CBoxToggleInterval})
    connect(c, &QComboBox::currentIndexChanged, this, guarded("TfrmView.RefreshPreview", &TfrmView::RefreshPreview));
  connect(BtnAddJin, &QPushButton::clicked, this, guarded("TfrmView.BtnAddJinClick", &TfrmView::AddRoom));
  connect(LBoxList, &QListWidget::itemDoubleClicked, this, guarded("TfrmView.LBoxListDblClick", &TfrmView::AddRoom));
  connect(BtnRemoveJin, &QPushButton::clicked, this, guarded("TfrmView.BtnRemoveJinClick", &TfrmView::RemoveRoom));
  connect(LBoxSelect, &QListWidget::itemDoubleClicked, this,
          guarded("TfrmView.LBoxSelectDblClick", &TfrmView::RemoveRoom));
  connect(ChkWaitToggled, &QCheckBox::clicked, this,
          guarded("TfrmView.ChkWaitToggledClick", &TfrmView::ChkWaitToggledClick));
  connect(ChkVoiceAlert, &QCheckBox::clicked, this,
          guarded("TfrmView.ChkVoiceAlertClick", &TfrmView::ChkVoiceAlertClick));
  connect(cbSubHeader, &QComboBox::currentIndexChanged, this,
          guarded("TfrmView.cbSubHeaderChange", &TfrmView::SubHeaderChanged));
  // activated fires only on a user choice, so the setCurrentIndex calls in SubHeaderChanged never
  // overwrite the edited text through WaitHeader2Changed.
  connect(cbWaitHeader2, &QComboBox::activated, this,
          guarded("TfrmView.cbWaitHeader2Change", &TfrmView::WaitHeader2Changed));
  // SetConfig blocks this signal while it rebuilds the list and then calls PCVoiceChanged itself.
  connect(cbPCVoice, &QComboBox::currentIndexChanged, this,
          guarded("TfrmView.cbPCVoiceChange", &TfrmView::PCVoiceChanged));
  // Only a user choice writes back a phrase. PCVoiceChanged sets cbType's index without emitting
  // activated, so selecting a room cannot overwrite that room's stored phrase.
  connect(cbType, &QComboBox::activated, this, guarded("TfrmView.cbTypeChange", &TfrmView::TypeChanged));
  connect(LBoxFontList, &QListWidget::currentRowChanged, this,
          guarded("TfrmView.LBoxFontListClick", &TfrmView::FontListClick));
  connect(BtnFont, &QPushButton::clicked, this, guarded("TfrmView.BtnFontClick", &TfrmView::BtnFontClick));
  connect(BtnColor, &QPushButton::clicked, this, guarded("TfrmView.BtnColorClick", &TfrmView::BtnColorClick));
  connect(BtnSoundFile, &QPushButton::clicked, this,
          guarded("TfrmView.BtnSoundFileClick", &TfrmView::BtnSoundFileClick));
  connect(BtnAdvImageFileOpen, &QPushButton::clicked, this,
          guarded("TfrmView.BtnAdvImageFileOpenClick", &TfrmView::BtnAdvImageFileOpenClick));
  connect(BtnShareDir, &QPushButton::clicked, this, guarded("TfrmView.BtnShareDirClick", &TfrmView::BtnShareDirClick));
  connect(BtnPlaySound, &QPushButton::clicked, this,
          guarded("TfrmView.BtnPlaySoundClick", &TfrmView::BtnPlaySoundClick));
  connect(BtnPlayVoice, &QPushButton::clicked, this,
          guarded("TfrmView.BtnPlayVoiceClick", &TfrmView::BtnPlayVoiceClick));
  connect(BtnAlertSize, &QPushButton::clicked, this,
          guarded("TfrmView.BtnAlertSizeClick", &TfrmView::BtnAlertSizeClick));
  connect(BtnLoadSkin, &QPushButton::clicked, this, guarded("TfrmView.BtnLoadSkinClick", &TfrmView::BtnLoadSkinClick));
  connect(BtnSaveSkin, &QPushButton::clicked, this, guarded("TfrmView.BtnSaveSkinClick", &TfrmView::BtnSaveSkinClick));
  btnOk->OnClick = [this](QObject*) { RunGuarded(QStringLiteral("TfrmView.BtnOKClick"), [this] { BtnOKClick(); }); };

  // The panel's main window advances toggled rooms every interval + 1
  // seconds; the preview does the same.
  auto* toggle = new QTimer(this);
  toggle->setObjectName(QStringLiteral("PreviewToggleTimer"));
  // The timer runs for the editor's whole life, but a tick does something only when the preview
  // panel is in toggled mode.
  connect(toggle, &QTimer::timeout, this, [this] {
    RunGuarded(QStringLiteral("TfrmView.ToggleTimer"), [this] {
      if (WaitPanel->Toggled()) WaitPanel->ShowRoom(-1);
    });
  });
  connect(CBoxToggleInterval, &QComboBox::currentIndexChanged, toggle,
          [toggle](int index) { toggle->setInterval((std::max(0, index) + 2) * 1000); });
  // Matches index 0, the combo's current index right after its items were added.
  toggle->setInterval(2000);
  toggle->start();
}

void TfrmView::AssignPictures() {
  // A failure here is logged and shown instead of propagated, so the editor is still built, only
  // without button pictures.
  try {
    // The pool holds the tool's pictures; without an OK picture a plain one
    // is drawn.
    QPixmap normal, over;
    TImagePool& pool = TImagePool::Instance();
    // Only the presence of FOkBtn is checked, and the hover picture is then taken from the pool by
    // name without its own check.
    if (pool.Has(QStringLiteral("FOkBtn"))) {
      normal = pool.Picture(QStringLiteral("FOkBtn"));
      over = pool.Picture(QStringLiteral("FOkBtnOver"));
    } else {
      for (QPixmap* p : {&normal, &over}) {
        *p = QPixmap(110, 45);
        p->fill(p == &normal ? QColor(0x3A, 0x6E, 0xA5) : QColor(0x4F, 0x8F, 0xD0));
        QPainter painter(p);
        painter.setPen(Qt::white);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(16);
        painter.setFont(f);
        painter.drawText(p->rect(), Qt::AlignCenter, QStringLiteral("확인"));
      }
    }
    btnOk->SetPictures(normal, over);
  } catch (const std::exception& e) {
    ToolLog().Write(QStringLiteral("TfrmView.FormCreate"), QString::fromUtf8(e.what()));
    ShowMessageBox(QString::fromUtf8(e.what()), TMsgIcon::Error);
  }
}

void TfrmView::PlacePreview() {
  // Keeps 12 px side margins; the wait panel starts at y 20 and leaves 106 px below it, and the 40
  // px advert panel sits 76 px above the bottom.
  const int w = GroupSkin->width(), h = GroupSkin->height();
  // max(0, ...) keeps sizes non-negative for a very small box, so with h = 80 the wait panel gets
  // height 0.
  WaitPanel->setGeometry(12, 20, std::max(0, w - 24), std::max(0, h - 106));
  AdvPanel->setGeometry(12, h - 76, std::max(0, w - 24), 40);
}

void TfrmView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunGuarded(QStringLiteral("TfrmView.FormShow"), [this] {
    // Unsaved edits of an earlier visit are replaced by the settings.
    if (shown_ && config_) SetConfig(config_);
    shown_ = true;
    // Refreshes the font labels for the current row and redraws the preview with the loaded
    // values.
    FontListClick();
    RefreshPreview();
  });
}

// Empty without settings, so paths derived from it become relative names.
QString TfrmView::ShareFolder() const { return config_ ? config_->ShareFolder : QString(); }

// ---------------------------------------------------------------- filling

void TfrmView::SetConfig(TWQConfig* config) {
  // A null config is remembered and returns at once, leaving the controls as they were.
  config_ = config;
  if (!config_) return;
  loading_ = true;
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{loading_};
  TWQConfig& c = *config_;

  QStringList rooms;
  // The full room list is fetched again on each call, so it follows the data module rather than
  // the settings.
  data_.GetPCList(rooms);
  LBoxList->clear();
  LBoxList->addItems(rooms);
  LBoxSelect->clear();
  LBoxSelect->addItems(c.WaitRooms);

  // Out-of-range counts are clamped: ColCount 0 selects index 0, and ColCount 10 selects index 7
  // (eight columns).
  CBoxWaitColCount->setCurrentIndex(std::clamp(c.ColCount, 1, 8) - 1);
  CBoxWaitRowCount->setCurrentIndex(std::clamp(c.RowCount, 1, 4) - 1);
  ChkWaitHeader->setChecked(c.HeaderVisible);
  ChkWaitFooter->setChecked(c.FooterVisible);
  ChkWaitOrder->setChecked(c.DisplayOrder);
  ChkWaitType->setChecked(c.DisplayType);
  ChkWaitTime->setChecked(c.DisplayTime);
  ChkWaitPatient->setChecked(c.DisplayPatient);
  ChkWaitScroll->setChecked(c.ScrollPatient);
  TBarWaitScrollSpeed->setValue(c.ScrollPatientSpeed);
  ChkWaitToggled->setChecked(c.Toggled);
  CBoxToggleInterval->setCurrentIndex(std::clamp(c.ToggleTime, 0, 14));
  // The checkbox shows the inverse of DisplayFullName; ControlsToConfig inverts it back.
  ChkWaitHideName->setChecked(!c.DisplayFullName);
  ChkWaitLocLeft->setChecked(c.LeftList);
  ChkWaitHeader2->setChecked(c.Header2Visible);
  TBarAlertTime->setValue(c.TellTime);
  SetAlertSize(c.TellWidth, c.TellHeight);
  // Only the name is shown; ControlsToConfig rebuilds the full path as ShareFolder + "skin\" +
  // name.
  EditAlertSound->setText(FileNamePart(c.TellSoundFile));
  ChkVoiceAlert->setChecked(c.TellSound);
  TBarAdvSpeed->setValue(c.AdvScrollSpeed);
  MemoAdvText->setPlainText(c.AdvText);
  EditAdvImage->setText(FileNamePart(c.AdvBackImage));
  FCallVolume->setValue(c.CallPatientVolume);
  FBkModeVolume->setValue(c.BkContentsVolume);
  TFlashVolume->setValue(c.FlashVolume);
  EditShareDir->setText(c.ShareFolder);

  // Sub-header lines, edited per treatment room.
  subHeaderTexts_ = c.SubHeaderTexts;
  while (subHeaderTexts_.size() < c.TreatmentRooms.size()) subHeaderTexts_ << QString();
  {
    // Blocked because clearing the combo would otherwise call SubHeaderChanged while
    // subHeaderRoom_ still points into the previous list.
    const QSignalBlocker block(cbSubHeader);
    cbSubHeader->clear();
    cbSubHeader->addItems(c.TreatmentRooms);
    cbSubHeader->setCurrentIndex(-1);
  }
  // Shows the first room's text until a room is selected; value() returns an empty string when
  // there are no rooms.
  EditWaitHeader2->setText(subHeaderTexts_.value(0));
  cbWaitHeader2->clear();
  for (const QString& doctor : data_.GetDoctorNames()) cbWaitHeader2->addItem(QStringLiteral("진료의:") + doctor);
  cbWaitHeader2->addItems({QStringLiteral("진료중"), QStringLiteral("상담중"), QStringLiteral("수술중"),
                           QStringLiteral("학회중"), QStringLiteral("식사중"), QStringLiteral("부재중"),
                           QString::fromUtf8(kDirectInput)});
  // With no room recorded, the following SubHeaderChanged stores nothing and only loads the
  // selected room's text.
  subHeaderRoom_ = -1;
  {
    const QSignalBlocker block(cbSubHeader);
    // An out-of-range stored index selects nothing, and SubHeaderChanged then leaves the first
    // room's text in the edit.
    cbSubHeader->setCurrentIndex(c.SubTextCurJin >= 0 && c.SubTextCurJin < cbSubHeader->count() ? c.SubTextCurJin
                                                                                                 : -1);
  }
  // Called by hand because the signal was blocked while the index was set.
  SubHeaderChanged();

  FontsToPreview(c);

  // Call phrases: each room carries its phrase index.
  {
    const QSignalBlocker block(cbPCVoice);
    cbPCVoice->clear();
    // Each item's data is the phrase row in cbType for that room.
    for (const auto& [room, phrase] : c.RoomPhrases) cbPCVoice->addItem(room, phrase);
    cbPCVoice->setCurrentIndex(c.JinSoundCurJin >= 0 && c.JinSoundCurJin < cbPCVoice->count() ? c.JinSoundCurJin
                                                                                                : -1);
  }
  // Called by hand to show the current room's phrase in cbType, because the signal was blocked.
  PCVoiceChanged();

  // Applies the enabled and disabled states implied by the loaded check states, then loads the
  // advert background for the preview.
  ChkWaitToggledClick();
  ChkVoiceAlertClick();
  LoadAdvBackground(FileNamePart(c.AdvBackImage));
}

void TfrmView::SetAlertSize(int width, int height) {
  alertWidth_ = width;
  alertHeight_ = height;
  // Shown as width x height, for example "400x300".
  EditAlertSize->setText(QString::number(width) + QLatin1Char('x') + QString::number(height));
}

void TfrmView::LoadAdvBackground(const QString& fileName) {
  // An empty name, or a file missing from the Adv folder, leaves the preview's current background
  // unchanged.
  if (fileName.isEmpty()) return;
  const QString path = SharePath(ShareFolder(), QStringLiteral("Adv\\"), fileName);
  if (QFileInfo(path).isFile()) AdvPanel->SetBackImage(QImage(path));
}

// ---------------------------------------------------------------- saving

void TfrmView::ControlsToConfig(TWQConfig& c) const {
  // The reverse of SetConfig. The stored paths are built from c.ShareFolder as it is when this
  // runs, and ShareFolder itself is taken from the edit only at the end.
  c.ColCount = CBoxWaitColCount->currentIndex() + 1;
  c.RowCount = CBoxWaitRowCount->currentIndex() + 1;
  c.HeaderVisible = ChkWaitHeader->isChecked();
  c.FooterVisible = ChkWaitFooter->isChecked();
  c.DisplayOrder = ChkWaitOrder->isChecked();
  c.DisplayType = ChkWaitType->isChecked();
  c.DisplayTime = ChkWaitTime->isChecked();
  c.DisplayPatient = ChkWaitPatient->isChecked();
  c.ScrollPatient = ChkWaitScroll->isChecked();
  c.ScrollPatientSpeed = TBarWaitScrollSpeed->value();
  c.Toggled = ChkWaitToggled->isChecked();
  c.ToggleTime = CBoxToggleInterval->currentIndex();
  c.DisplayFullName = !ChkWaitHideName->isChecked();
  c.LeftList = ChkWaitLocLeft->isChecked();
  c.Header2Visible = ChkWaitHeader2->isChecked();
  c.TellTime = TBarAlertTime->value();
  c.TellWidth = alertWidth_;
  c.TellHeight = alertHeight_;
  // With ShareFolder "C:\wq\" and "call.wav" this gives "C:\wq\skin\call.wav".
  c.TellSoundFile = c.ShareFolder + QStringLiteral("skin\\") + EditAlertSound->text();
  c.TellSound = ChkVoiceAlert->isChecked();
  c.AdvScrollSpeed = TBarAdvSpeed->value();
  c.AdvText = AdvertText();
  c.AdvBackImage = c.ShareFolder + QStringLiteral("Adv\\") + EditAdvImage->text();
  c.CallPatientVolume = FCallVolume->value();
  c.BkContentsVolume = FBkModeVolume->value();
  c.FlashVolume = TFlashVolume->value();

  c.SubHeaderTexts = subHeaderTexts_;
  // The room shown in the edit has not yet been written to subHeaderTexts_, so its text is copied
  // into the slot of the currently selected room here.
  if (cbSubHeader->currentIndex() >= 0 && cbSubHeader->currentIndex() < c.SubHeaderTexts.size())
    c.SubHeaderTexts[cbSubHeader->currentIndex()] = EditWaitHeader2->text();
  // With no room selected, -1 is stored as 0.
  c.SubTextCurJin = std::max(0, cbSubHeader->currentIndex());

  c.WaitRooms.clear();
  for (int i = 0; i < LBoxSelect->count(); ++i) c.WaitRooms << LBoxSelect->item(i)->text();

  PreviewToFonts(c);

  c.RoomPhrases.clear();
  for (int i = 0; i < cbPCVoice->count(); ++i)
    c.RoomPhrases.append({cbPCVoice->itemText(i), cbPCVoice->itemData(i).toInt()});
  c.JinSoundCurJin = std::max(0, cbPCVoice->currentIndex());
  c.ShareFolder = EditShareDir->text();
}

bool TfrmView::BtnOKClick() {
  // Returns false with nothing changed when there are no settings or when saving fails.
  if (!config_) return false;
  // The controls go into a copy first: the settings object changes only when
  // every key was stored.
  TWQConfig edited = *config_;
  // Set before ControlsToConfig so that the sound and image paths are built under the folder now
  // entered.
  edited.ShareFolder = EditShareDir->text();
  ControlsToConfig(edited);
  if (!SaveWQConfig(edited, data_)) return false;
  *config_ = edited;
  // Keeps the per-room cache equal to what was saved, including the text of the room being edited.
  subHeaderTexts_ = config_->SubHeaderTexts;
  if (notify_) notify_(QStringLiteral("SCREEN REFRESH"));
  // ShareFolder() now reads the saved folder, so the background is looked up in the new Adv
  // folder.
  LoadAdvBackground(EditAdvImage->text());
  ShowMessageBox(QString::fromUtf8(kScreenSavedMessage), TMsgIcon::Information);
  RefreshPreview();
  return true;
}

// ---------------------------------------------------------------- rooms

void TfrmView::AddRoom() {
  // Nothing is checked before adding, so a room that is already in the selection is added again.
  if (QListWidgetItem* item = LBoxList->currentItem()) LBoxSelect->addItem(item->text());
}

void TfrmView::RemoveRoom() {
  // takeItem hands the item to the caller, and it is deleted here.
  if (LBoxSelect->currentRow() >= 0) delete LBoxSelect->takeItem(LBoxSelect->currentRow());
}

// Toggled mode uses the interval and ignores the grid size, so each group of controls is enabled
// only when it applies.
void TfrmView::ChkWaitToggledClick() {
  const bool on = ChkWaitToggled->isChecked();
  CBoxToggleInterval->setEnabled(on);
  CBoxWaitColCount->setEnabled(!on);
  CBoxWaitRowCount->setEnabled(!on);
  RefreshPreview();
}

// The sound-file controls and the voice controls are enabled in opposite states, so only one way
// of calling is editable at a time.
void TfrmView::ChkVoiceAlertClick() {
  const bool voice = ChkVoiceAlert->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(EditAlertSound), static_cast<QWidget*>(BtnSoundFile),
                     static_cast<QWidget*>(BtnPlaySound)})
    w->setEnabled(!voice);
  for (QWidget* w :
       {static_cast<QWidget*>(cbPCVoice), static_cast<QWidget*>(cbType), static_cast<QWidget*>(BtnPlayVoice)})
    w->setEnabled(voice);
}

void TfrmView::SubHeaderChanged() {
  // First writes the edited text into the slot of the room shown until now; subHeaderRoom_ is -1
  // after loading, so that first pass writes nothing.
  if (subHeaderRoom_ >= 0 && subHeaderRoom_ < subHeaderTexts_.size())
    subHeaderTexts_[subHeaderRoom_] = EditWaitHeader2->text();
  const int room = cbSubHeader->currentIndex();
  if (room >= 0) EditWaitHeader2->setText(subHeaderTexts_.value(room));
  const int entry = cbWaitHeader2->findText(EditWaitHeader2->text(), Qt::MatchExactly);
  // A text equal to a preset locks the edit to that preset; any other text, including an empty
  // one, selects direct input and unlocks the edit.
  if (entry >= 0 && EditWaitHeader2->text() != QString::fromUtf8(kDirectInput)) {
    cbWaitHeader2->setCurrentIndex(entry);
    EditWaitHeader2->setEnabled(false);
  } else {
    cbWaitHeader2->setCurrentIndex(cbWaitHeader2->findText(QString::fromUtf8(kDirectInput)));
    EditWaitHeader2->setEnabled(true);
  }
  subHeaderRoom_ = room;
}

// Runs only on a user choice. A preset replaces the edit text; direct input keeps the current text
// and moves focus to the edit.
void TfrmView::WaitHeader2Changed() {
  if (cbWaitHeader2->currentText() == QString::fromUtf8(kDirectInput)) {
    EditWaitHeader2->setEnabled(true);
    EditWaitHeader2->setFocus();
  } else {
    EditWaitHeader2->setEnabled(false);
    EditWaitHeader2->setText(cbWaitHeader2->currentText());
  }
}

void TfrmView::PCVoiceChanged() {
  if (cbPCVoice->currentIndex() < 0) return;
  // The selected room's stored phrase index selects the row in cbType.
  cbType->setCurrentIndex(cbPCVoice->currentData().toInt());
}

void TfrmView::TypeChanged() {
  const int room = cbPCVoice->currentIndex();
  if (room < 0) return;
  // Stores the chosen phrase row on the current room; nothing is stored when no room is selected.
  cbPCVoice->setItemData(room, cbType->currentIndex());
}

// ---------------------------------------------------------------- files

void TfrmView::BtnSoundFileClick() {
  ShowMessageBox(QStringLiteral("호출음 파일은 [") + ShareFolder() + QStringLiteral("skin]") +
                     QStringLiteral("폴더에서만 선택가능합니다."),
                 TMsgIcon::Information);
  const QString start = SharePath(ShareFolder(), QStringLiteral("skin"), QString());
  const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, QStringLiteral("소리 파일 (*.wav)"));
  // Only the file name is kept; the full path is rebuilt under the share folder's skin folder when
  // playing or saving.
  if (!chosen.isEmpty()) EditAlertSound->setText(QFileInfo(chosen).fileName());
}

void TfrmView::BtnAdvImageFileOpenClick() {
  ShowMessageBox(QStringLiteral("배경 그림은 [") + ShareFolder() + QStringLiteral("Adv]") +
                     QStringLiteral("폴더에서만 선택가능합니다."),
                 TMsgIcon::Information);
  const QString folder = SharePath(ShareFolder(), QStringLiteral("Adv"), QString());
  // A missing Adv folder gives an empty start, so the dialog picks its own starting folder.
  const QString start = QFileInfo(folder).isDir() ? folder : QString();
  const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, QStringLiteral("그림 파일 (*.bmp)"));
  if (chosen.isEmpty()) return;
  EditAdvImage->setText(QFileInfo(chosen).fileName());
  // The preview shows the new background at once, looked up under the share folder.
  LoadAdvBackground(EditAdvImage->text());
}

void TfrmView::BtnShareDirClick() {
  QString current;
  if (!EditShareDir->text().isEmpty()) {
    // An existing stored folder becomes the dialog's start; a folder that no longer exists gives
    // an empty start.
    current = Paths::Resolve(Paths::FromWindows(EditShareDir->text()));
    if (!QFileInfo(current).isDir()) current.clear();
  }
  // The dialog refuses a folder with a blank (a stored path cannot keep it)
  // and stores the chosen one.
  const QString chosen = TfmDirShare::Choose(this, current);
  if (chosen.isEmpty()) return;
  // Stored in Windows form, which the concatenations in SharePath and ControlsToConfig rely on.
  EditShareDir->setText(WithTrailingBackslash(Paths::ToWindows(chosen)));
  // Written to the settings at once, so ShareFolder() used by the pickers and tests sees the new
  // folder before OK is pressed.
  if (config_) config_->ShareFolder = EditShareDir->text();
}

// ---------------------------------------------------------------- tests

void TfrmView::BtnPlaySoundClick() {
  // Stops any test already playing before the new one starts.
  sound_->Stop();
  // Plays at the call-volume slider's value, so the volume can be tried before saving.
  sound_->Play({SharePath(ShareFolder(), QStringLiteral("skin\\"), EditAlertSound->text())}, FCallVolume->value());
}

QStringList TfrmView::VoiceTestPlayList() const {
  // Entries are built in Windows form under the share folder's Wave folder and converted to native
  // paths by the caller.
  const QString wave = ShareFolder() + QStringLiteral("Wave\\");
  // The panel's spoken call without its opening chime.
  QStringList files = TfrmVoiceAlert::BuildPlayList(SampleName(), cbType->currentIndex(), wave);
  // An empty list stays empty.
  if (!files.isEmpty()) files.removeFirst();
  return files;
}

void TfrmView::BtnPlayVoiceClick() {
  sound_->Stop();
  QStringList files;
  for (const QString& file : VoiceTestPlayList()) files << Paths::Resolve(Paths::FromWindows(file));
  sound_->Play(files, FCallVolume->value());
}

void TfrmView::BtnAlertSizeClick() {
  const QString skin = SharePath(ShareFolder(), QStringLiteral("skin"), QString());
  // Held as a QPointer so that the close callback can detect a popup that has already been
  // destroyed.
  QPointer<TFrmShowAlert> popup = new TFrmShowAlert(this, true, QFileInfo(skin).isDir() ? skin : QString());
  popup->SetPatientName(SampleName());
  popup->SetRoomName(QStringLiteral("진료실"));
  // Opens at the current size so that the user adjusts it from there.
  popup->resize(alertWidth_, alertHeight_);
  popup->setWindowModality(Qt::ApplicationModal);
  // The sizing window is an ordinary window: when it closes, its client
  // size becomes the popup size (no loop waits for the user).
  auto* watcher = new TCloseWatcher(popup, [this, popup] {
    if (!popup) return;
    SetAlertSize(popup->width(), popup->height());
    popup->deleteLater();
  });
  popup->installEventFilter(watcher);
  // show returns at once; the new size reaches the editor only through the watcher's callback.
  popup->show();
}
