/*
 * Builds the 장치 설정 dialog in code as four tabs of controls at fixed pixel positions, then lets a
 * caller run it against a TZnConfig and a host of optional callbacks. Prepare stores the config
 * and host, snapshots the editable fields, fills the device lists and shows the values; channel,
 * HDTV and input changes write to the config and tune the player at once. Closing goes through
 * done: 확인 takes the controls into the config, saves and reloads it, 취소 puts the snapshot back,
 * and 적용 saves and re-snapshots without closing. The automatic channel search runs from a
 * zero-interval timer, one channel per tick, and each channel action and each way of closing stops
 * it first. Host callbacks are asked anew at every use, and a missing callback skips its step.
 */
#include "devicesetup/SetDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "clinicdb/TextHelpers.h"
#include "media/ZnDevice.h"
#include "media/ZnTVPlayer.h"
#include "media/ZnUtil.h"
#include "platform/ErrorBoundary.h"

namespace {

// The operation name given to every RunGuarded call in this dialog, so all handlers and timer
// steps run under one guard name.
const QString kOperation = QStringLiteral("장치 설정");

// Captions of the eight slider rows, in slot order (slot 6 is white balance,
// slot 7 backlight compensation; colour enable has the check box).
const char* const kProcCaptions[8] = {"밝기(&B)", "대비(&C)",   "색상(&H)",       "채도(&B)",
                                      "선명도(&P)", "감마(&G)", "흰색밸런스(&W)", "후광 보정(&B)"};

// The still-image formats, in the order of StillFormat.
const QStringList kImageFormats = {QStringLiteral("BMP"), QStringLiteral("JPG")};

// Labels sit at absolute bounds like every control here; a buddy makes the label's & accelerator
// move focus to that control.
QLabel* Label(QWidget* parent, const QString& text, const QRect& bounds, QWidget* buddy = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(bounds);
  if (buddy) label->setBuddy(buddy);
  return label;
}

QComboBox* Combo(QWidget* parent, const QRect& bounds) {
  auto* box = new QComboBox(parent);
  box->setGeometry(bounds);
  return box;
}

QPushButton* Button(QWidget* parent, const QString& text, const QRect& bounds) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(bounds);
  // With auto-default off, a focused button does not take Enter; only BtnOK, made default in the
  // constructor, answers it.
  button->setAutoDefault(false);
  return button;
}

QLineEdit* Edit(QWidget* parent, const QRect& bounds) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(bounds);
  return edit;
}

QGroupBox* Group(QWidget* parent, const QString& title, const QRect& bounds) {
  auto* group = new QGroupBox(title, parent);
  group->setGeometry(bounds);
  return group;
}

// Selects the item whose text is exactly text; no match leaves no selection.
void SelectText(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text, Qt::MatchExactly)); }

// The row of the capture resolution table with that size; -1 when none.
int ResolutionRow(int width, int height) {
  // Returns the row of the first table entry of that exact size. For example, a stored 640x480
  // gives that entry's row, and a size not in the table gives -1, which as a combo index leaves
  // the box empty.
  const auto& table = CaptureResolutions();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].Width == width && table[i].Height == height) return static_cast<int>(i);
  return -1;
}

// Only the digits 0 to 9 reach the picture time edit; every other typed
// character, Backspace included, is dropped.
class TDigitsOnly : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key press. Keys whose text is empty, such as arrows, are passed on
  // to the edit.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      // "7" passes, while "a", a space or a multi-character text from an input method is dropped.
      if (!text.isEmpty() && !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

TFrmSetDevice::TFrmSetDevice(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("장치 설정"));
  // Every child uses absolute geometry, so the dialog is fixed at the size this layout was drawn
  // for.
  setFixedSize(512, 366);
  QFont font(QStringLiteral("굴림"));
  font.setPixelSize(12);
  setFont(font);

  // The tabs appear in build order. BuildCapturePage must run before the compression list is
  // filled further down, since that creates CBoxJpegCompress.
  PageMain = new QTabWidget(this);
  PageMain->setGeometry(8, 8, 496, 318);
  BuildDevicePage();
  BuildEtcPage();
  BuildCapturePage();
  BuildProcAmpPage();

  BtnOK = Button(this, QStringLiteral("확인"), {266, 334, 75, 25});
  BtnCancel = Button(this, QStringLiteral("취소"), {348, 334, 75, 25});
  BtnApply = Button(this, QStringLiteral("적용(&A)"), {430, 334, 75, 25});
  BtnOK->setDefault(true);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnApply, &QPushButton::clicked, this, [this] { Apply(); });

  // The search tunes one channel per turn of the event loop, so the dialog
  // stays responsive while it runs.
  autoTuneTimer_ = new QTimer(this);
  // With interval 0 the timeout fires on each pass of the event loop while the timer is active.
  autoTuneTimer_->setInterval(0);
  // Each tuning step runs under the same guard as the buttons.
  connect(autoTuneTimer_, &QTimer::timeout, this, [this] { RunGuarded(kOperation, [this] { AutoTuneStep(); }); });

  // The device lists, enumerated once per dialog.
  for (int category = dcVideoInput; category <= dcAudioCompressor; ++category) {
    // Each category from dcVideoInput to dcAudioCompressor indexes lists_ directly, so these
    // categories must fit its four slots. FillLists reads them by the same constants.
    lists_[static_cast<size_t>(category)] = std::make_unique<TZnDeviceList>();
    lists_[static_cast<size_t>(category)]->FillFromCategory(category);
  }
  // The combo row is the index that TakeSettings stores as StillCompression, so this order must
  // stay the order of ImageCompressRates.
  for (const auto& rate : ImageCompressRates()) CBoxJpegCompress->addItem(QString::fromUtf8(rate.Name));
  Updating = false;

  // Centres the dialog on the screen it belongs to; with no screen it stays where Qt placed it.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// Stops a running search so no further step is queued while the dialog is torn down.
TFrmSetDevice::~TFrmSetDevice() { autoTuneTimer_->stop(); }

void TFrmSetDevice::BuildDevicePage() {
  ShtDevice = new QWidget;
  PageMain->addTab(ShtDevice, QStringLiteral("TV 장치"));

  auto* devices = Group(ShtDevice, QStringLiteral("장치 선택(&T)"), {8, 6, 232, 118});
  CBoxVideoDevice = Combo(devices, {76, 22, 146, 20});
  Label(devices, QStringLiteral("비디오(&V)"), {10, 24, 64, 18}, CBoxVideoDevice);
  chbUseHDTV = new QCheckBox(QStringLiteral("HDTV사용"), devices);
  chbUseHDTV->setGeometry(10, 52, 76, 18);
  CBoxHDTVDevice = Combo(devices, {88, 50, 134, 20});
  CBoxAudioDevice = Combo(devices, {76, 80, 146, 20});
  Label(devices, QStringLiteral("오디오(&O)"), {10, 82, 64, 18}, CBoxAudioDevice);

  auto* output = Group(ShtDevice, QStringLiteral("출력화면 설정(&R)"), {8, 130, 232, 152});
  ChkHighResolution = new QCheckBox(QStringLiteral("해상도 조정(&H)"), output);
  ChkHighResolution->setGeometry(10, 22, 150, 18);
  CBoxSubTypes = Combo(output, {96, 50, 126, 20});
  Label(output, QStringLiteral("화면종류(&A)"), {10, 52, 84, 18}, CBoxSubTypes);
  CBoxResolutions = Combo(output, {96, 80, 126, 20});
  Label(output, QStringLiteral("출력해상도(&D)"), {10, 82, 84, 18}, CBoxResolutions);
  Label(output, QStringLiteral("※ YUY2에 640x480을 추천합니다."), {10, 116, 212, 18});

  auto* channels = Group(ShtDevice, QStringLiteral("저장 채널(&C)"), {248, 6, 234, 276});
  LBoxChannel = new QListWidget(channels);
  LBoxChannel->setGeometry(10, 40, 110, 226);
  // Extended selection lets 삭제 remove several channels at once, because DeleteClicked visits every
  // selected row.
  LBoxChannel->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Label(channels, QStringLiteral("등록된 채널"), {10, 20, 110, 18}, LBoxChannel);
  EditChannel = Edit(channels, {130, 40, 92, 22});
  EditChannel->setText(QStringLiteral("11"));
  // At most three characters, so a typed channel has three digits at most.
  EditChannel->setMaxLength(3);
  BtnChannelUP = Button(channels, QStringLiteral("▲"), {130, 68, 45, 24});
  BtnChannelDown = Button(channels, QStringLiteral("▼"), {177, 68, 45, 24});
  BtnAdd = Button(channels, QStringLiteral("추가"), {130, 104, 92, 24});
  BtnDelete = Button(channels, QStringLiteral("삭제"), {130, 132, 92, 24});
  BtnAutoTune = Button(channels, QStringLiteral("자동설정"), {130, 176, 92, 24});

  // activated fires only on a user choice, not on the SelectText in ShowSettings, so showing the
  // stored device does not re-run this check.
  connect(CBoxVideoDevice, &QComboBox::activated, this, [this] { VideoDeviceChanged(); });
  connect(chbUseHDTV, &QCheckBox::clicked, this, [this] { UseHDTVClicked(); });
  // toggled also fires on setChecked, so unchecking from VideoDeviceChanged disables the format
  // and resolution boxes too.
  connect(ChkHighResolution, &QCheckBox::toggled, this, [this] { HighResolutionClicked(); });
  // Turns a parameterless member handler into a slot that runs it under RunGuarded with
  // kOperation.
  const auto guarded = [this](void (TFrmSetDevice::*handler)()) {
    return [this, handler] { RunGuarded(kOperation, [this, handler] { (this->*handler)(); }); };
  };
  connect(BtnAdd, &QPushButton::clicked, this, guarded(&TFrmSetDevice::AddClicked));
  connect(BtnDelete, &QPushButton::clicked, this, guarded(&TFrmSetDevice::DeleteClicked));
  connect(BtnChannelUP, &QPushButton::clicked, this,
          [this] { RunGuarded(kOperation, [this] { ChannelStep(1); }); });
  connect(BtnChannelDown, &QPushButton::clicked, this,
          [this] { RunGuarded(kOperation, [this] { ChannelStep(-1); }); });
  connect(BtnAutoTune, &QPushButton::clicked, this, guarded(&TFrmSetDevice::AutoTuneClicked));
  // A click on a stored channel tunes to it through ChannelClicked.
  connect(LBoxChannel, &QListWidget::itemClicked, this, guarded(&TFrmSetDevice::ChannelClicked));
}

void TFrmSetDevice::BuildEtcPage() {
  ShtETC = new QWidget;
  PageMain->addTab(ShtETC, QStringLiteral("영상재생"));
  auto* pictures = Group(ShtETC, QStringLiteral("그림파일 재생(&E)"), {8, 6, 474, 62});
  EditPictureDisplayTime = Edit(pictures, {96, 26, 60, 20});
  // The filter is parented to the edit, so it is deleted together with the edit.
  EditPictureDisplayTime->installEventFilter(new TDigitsOnly(EditPictureDisplayTime));
  Label(pictures, QStringLiteral("표출시간(&T)"), {12, 28, 82, 18}, EditPictureDisplayTime);
  Label(pictures, QStringLiteral("초"), {162, 28, 20, 18});
}

void TFrmSetDevice::BuildCapturePage() {
  ShtCapture = new QWidget;
  PageMain->addTab(ShtCapture, QStringLiteral("캡쳐"));

  auto* video = Group(ShtCapture, QStringLiteral("동영상의 해상도 설정(&R)"), {8, 6, 474, 86});
  CBoxCaptureRes = Combo(video, {106, 22, 110, 20});
  Label(video, QStringLiteral("영상 해상도(&D)"), {12, 24, 92, 18}, CBoxCaptureRes);
  EditMaxCaptureMinute = Edit(video, {240, 22, 44, 20});
  Label(video, QStringLiteral("분"), {288, 24, 18, 18});
  EditMaxCaptureSecond = Edit(video, {310, 22, 44, 20});
  Label(video, QStringLiteral("초"), {358, 24, 18, 18});
  auto* warning = Label(video, QStringLiteral("※ 캡쳐보드에 따라 320x240보다 큰 해상도는 캡쳐되지 않을 수 있습니다."),
                        {12, 52, 450, 28});
  warning->setWordWrap(true);

  auto* still = Group(ShtCapture, QStringLiteral("정지영상 설정(&T)"), {8, 98, 474, 86});
  CBoxImgFormat = Combo(still, {12, 22, 80, 20});
  // The item index is the StillFormat value: 0 BMP, 1 JPG.
  CBoxImgFormat->addItems(kImageFormats);
  CBoxJpegCompress = Combo(still, {196, 22, 80, 20});
  Label(still, QStringLiteral("압축 비율(&D)"), {110, 24, 84, 18}, CBoxJpegCompress);
  Label(still, QStringLiteral("※ BMP형식은 압축되지 않습니다."), {12, 54, 220, 18});
  Label(still, QStringLiteral("JPeg의 경우 9:1 압축이 적당합니다."), {240, 54, 224, 18});

  auto* codecs = Group(ShtCapture, QStringLiteral("동영상 압축 코덱 선택(&C)"), {8, 190, 474, 92});
  CBoxVideoCompress = Combo(codecs, {12, 26, 450, 20});
  CBoxAudioCompress = Combo(codecs, {12, 58, 450, 20});
}

void TFrmSetDevice::BuildProcAmpPage() {
  ShtProcAmp = new QWidget;
  PageMain->addTab(ShtProcAmp, QStringLiteral("화질"));

  auto* sources = Group(ShtProcAmp, QStringLiteral("입력소스 선택(&S)"), {8, 6, 130, 276});
  LBoxSource = new QListWidget(sources);
  LBoxSource->setGeometry(10, 22, 110, 244);
  connect(LBoxSource, &QListWidget::itemClicked, this,
          [this] { RunGuarded(kOperation, [this] { SourceClicked(); }); });

  GrpProc = Group(ShtProcAmp, QStringLiteral("비디오 화질(&Q)"), {146, 6, 336, 276});
  // Rows are spaced 28 pixels apart, from y 20 for slot 0 down to y 216 for slot 7, which leaves
  // room for the colour check box and the default button at about y 248.
  for (int slot = 0; slot < 8; ++slot) {
    const int y = 20 + slot * 28;
    auto* track = new QSlider(Qt::Horizontal, GrpProc);
    track->setGeometry(100, y, 170, 22);
    TrackProc[static_cast<size_t>(slot)] = track;
    auto* edit = Edit(GrpProc, {276, y + 1, 50, 20});
    // The edit is read-only, so its value changes only through its slider.
    edit->setReadOnly(true);
    EditProc[static_cast<size_t>(slot)] = edit;
    LabProc[static_cast<size_t>(slot)] = Label(GrpProc, QString::fromUtf8(kProcCaptions[slot]), {10, y + 2, 88, 18}, track);
    // The slot is captured by value, so each slider passes its own slot to TrackChanged.
    connect(track, &QSlider::valueChanged, this,
            [this, slot] { RunGuarded(kOperation, [this, slot] { TrackChanged(slot); }); });
  }
  ChkProcColor = new QCheckBox(QStringLiteral("색 사용(&E)"), GrpProc);
  ChkProcColor->setGeometry(10, 248, 120, 18);
  BtnDefaultProc = Button(GrpProc, QStringLiteral("기본값(&D)"), {236, 245, 90, 24});
  connect(ChkProcColor, &QCheckBox::clicked, this, [this] { RunGuarded(kOperation, [this] { ProcColorClicked(); }); });
  connect(BtnDefaultProc, &QPushButton::clicked, this,
          [this] { RunGuarded(kOperation, [this] { DefaultProcClicked(); }); });
}

// ---------------------------------------------------------------------------
// Running the dialog

bool TFrmSetDevice::Execute(TZnConfig& config, const TZnSetDeviceHost& host) {
  // Returns true only when done finished with Accepted, which happens only after a complete save
  // and reload.
  Prepare(config, host);
  return exec() == QDialog::Accepted;
}

// Config and host are set first because every later step reads them. The snapshot is taken before
// anything can edit the config. The lists are filled before ShowSettings so its SelectText calls
// can find the stored names.
void TFrmSetDevice::Prepare(TZnConfig& config, const TZnSetDeviceHost& host) {
  Config = &config;
  host_ = host;
  // Reset so a dialog reused for a second Execute runs its closing rules again.
  finished_ = false;
  DeviceChanged = false;
  Remember();
  TZnTVPlayer* player = Player();
  // The input in use at opening, which Restore selects again on 취소; without a player it is empty.
  startSource_ = player ? player->SelectedSourceName() : QString();
  FillLists();
  ShowSettings();
  ShowPictureQuality();
}

void TFrmSetDevice::done(int result) {
  // Without a Config (no Prepare) or after a completed close, the dialog closes plainly with no
  // saving or restoring.
  if (!Config || finished_) {
    QDialog::done(result);
    return;
  }
  // The search ends before anything else, and tunes back to the channel
  // shown before it began.
  StopAutoTune(true);
  // closing is set to true only as the last statement of the guarded block. If that block does not
  // run to its end, closing stays false.
  bool closing = true;
  if (result == QDialog::Accepted) {
    closing = false;
    RunGuarded(kOperation, [this, &closing] {
      TakeSettings();
      Config->SaveDevices();
      // Reloading makes Config hold what the file now holds, including the active schedule.
      Config->LoadDevices();
      closing = true;
    });
  } else {
    // Reached by 취소, by Esc and by the window's close button, since each of them rejects the
    // dialog.
    RunGuarded(kOperation, [this] { Restore(); });
  }
  // A failed save keeps the dialog open with the edited values.
  if (!closing) return;
  // Set before the base close, so any nested done call passes straight through.
  finished_ = true;
  QDialog::done(result);
}

// The search is running exactly while its timer is active.
bool TFrmSetDevice::AutoTuneRunning() const { return autoTuneTimer_->isActive(); }

// The host's function is asked at every call, because the player may be replaced. With no function
// there is no player.
TZnTVPlayer* TFrmSetDevice::Player() const { return host_.Player ? host_.Player() : nullptr; }

bool TFrmSetDevice::PlayerRunning() const {
  TZnTVPlayer* player = Player();
  // Only State 1 counts as running; a closed player (State 0) is treated as absent.
  return player && player->State == 1;
}

QString TFrmSetDevice::PlayerDeviceName() const {
  TZnTVPlayer* player = Player();
  return player && player->State == 1 ? player->DeviceName : QString();
}

// Copies each config field the dialog can change, including AnalogTVDevice and both last-source
// fields, which ChannelClicked may write. Restore copies the same fields back.
void TFrmSetDevice::Remember() {
  TSnapshot& s = snapshot_;
  const TZnConfig& c = *Config;
  s.VideoDevice = c.VideoDevice;
  s.HDTVDevice = c.HDTVDevice;
  s.AnalogTVDevice = c.AnalogTVDevice;
  s.AudioDevice = c.AudioDevice;
  s.SubType = c.SubType;
  s.VideoCompressor = c.VideoCompressor;
  s.AudioCompressor = c.AudioCompressor;
  s.UseHDTV = c.UseHDTV;
  s.UseResolution = c.UseResolution;
  s.InputWidth = c.InputWidth;
  s.InputHeight = c.InputHeight;
  s.PictureSeconds = c.PictureSeconds;
  s.CaptureWidth = c.CaptureWidth;
  s.CaptureHeight = c.CaptureHeight;
  s.MaxCaptureMinutes = c.MaxCaptureMinutes;
  s.MaxCaptureSeconds = c.MaxCaptureSeconds;
  s.StillFormat = c.StillFormat;
  s.StillCompression = c.StillCompression;
  s.LastAnalogSource = c.LastAnalogSource;
  s.LastFrameworkSource = c.LastFrameworkSource;
  s.PictureSettings = c.PictureSettings;
  s.Channels = c.Channels;
}

void TFrmSetDevice::Restore() {
  const TSnapshot& s = snapshot_;
  TZnConfig& c = *Config;
  c.VideoDevice = s.VideoDevice;
  c.HDTVDevice = s.HDTVDevice;
  c.AnalogTVDevice = s.AnalogTVDevice;
  c.AudioDevice = s.AudioDevice;
  c.SubType = s.SubType;
  c.VideoCompressor = s.VideoCompressor;
  c.AudioCompressor = s.AudioCompressor;
  c.UseHDTV = s.UseHDTV;
  c.UseResolution = s.UseResolution;
  c.InputWidth = s.InputWidth;
  c.InputHeight = s.InputHeight;
  c.PictureSeconds = s.PictureSeconds;
  c.CaptureWidth = s.CaptureWidth;
  c.CaptureHeight = s.CaptureHeight;
  c.MaxCaptureMinutes = s.MaxCaptureMinutes;
  c.MaxCaptureSeconds = s.MaxCaptureSeconds;
  c.StillFormat = s.StillFormat;
  c.StillCompression = s.StillCompression;
  c.LastAnalogSource = s.LastAnalogSource;
  c.LastFrameworkSource = s.LastFrameworkSource;
  c.PictureSettings = s.PictureSettings;
  c.Channels = s.Channels;
  // The input of the time the dialog opened, with its stored picture values
  // applied to the device again.
  if (TZnTVPlayer* player = Player())
    player->SelectSourceByName(startSource_.isEmpty() ? player->SelectedSourceName() : startSource_);
}

// The whole apply runs guarded. Without a Config it does nothing.
void TFrmSetDevice::Apply() {
  RunGuarded(kOperation, [this] {
    if (!Config) return;
    StopAutoTune(true);
    TakeSettings();
    // Saves without reloading, unlike 확인.
    Config->SaveDevices();
    // What is saved now is what 취소 goes back to.
    Remember();
    // A later 취소 then selects the input that was in use at this 적용, not the one from when the
    // dialog opened.
    if (TZnTVPlayer* player = Player()) startSource_ = player->SelectedSourceName();
    // OnApply may restart the media, so the format list below asks Player() again instead of using
    // an earlier player.
    if (OnApply) OnApply(this);
    CBoxSubTypes->clear();
    QStringList formats;
    if (PlayerRunning()) Player()->GetFormatNames(formats);
    // The running player's own format names come first; when there are none, or no player runs,
    // the fixed capture list is used. The saved SubType is then selected in whichever list was
    // built.
    CBoxSubTypes->addItems(formats.isEmpty() ? CaptureColourFormats() : formats);
    SelectText(CBoxSubTypes, Config->SubType);
    // Re-checks the resolution option against the device of the player that may have just been
    // restarted.
    VideoDeviceChanged();
  });
}

// ---------------------------------------------------------------------------
// Lists and settings

void TFrmSetDevice::FillLists() {
  // Item 0 is empty so that "no device" can be chosen; device i of the list becomes item i + 1.
  const auto fill = [](QComboBox* box, const TZnDeviceList& list) {
    box->clear();
    box->addItem(QString());
    for (int i = 0; i < list.Count(); ++i) box->addItem(list.Items(i).FriendlyName());
  };
  fill(CBoxVideoDevice, *lists_[dcVideoInput]);
  fill(CBoxAudioDevice, *lists_[dcAudioInput]);
  fill(CBoxVideoCompress, *lists_[dcVideoCompressor]);
  fill(CBoxAudioCompress, *lists_[dcAudioCompressor]);

  CBoxSubTypes->clear();
  QStringList formats;
  if (PlayerRunning()) Player()->GetFormatNames(formats);
  CBoxSubTypes->addItems(formats.isEmpty() ? CaptureColourFormats() : formats);

  CBoxResolutions->clear();
  CBoxCaptureRes->clear();
  // Both boxes list the table rows in table order, so a combo index is a table row. ResolutionRow
  // and TakeSettings depend on this.
  for (const auto& resolution : CaptureResolutions()) {
    CBoxResolutions->addItem(QString::fromUtf8(resolution.Name));
    CBoxCaptureRes->addItem(QString::fromUtf8(resolution.Name));
  }

  // The receiver bridge names the video devices (at the positions of the
  // capture devices) and its digital receivers.
  CBoxHDTVDevice->clear();
  CBoxHDTVDevice->addItem(QString());
  const TZnSetDeviceBridge& bridge = host_.Bridge;
  // The bridge is used only when it can name devices and either needs no Ensure or Ensure
  // succeeds. The video box is then rebuilt from the bridge's kind-1 names at the capture devices'
  // positions. Empty names are skipped, so box rows no longer follow list positions.
  if (bridge.DeviceName && (!bridge.Ensure || bridge.Ensure())) {
    CBoxVideoDevice->clear();
    CBoxVideoDevice->addItem(QString());
    for (int i = 0; i < lists_[dcVideoInput]->Count(); ++i) {
      const QString name = bridge.DeviceName(1, i);
      if (!name.isEmpty()) CBoxVideoDevice->addItem(name);
    }
    // With no DeviceCount, no receivers are offered and the HDTV box holds only its empty item.
    const int receivers = bridge.DeviceCount ? bridge.DeviceCount(0) : 0;
    for (int i = 0; i < receivers; ++i) {
      const QString name = bridge.DeviceName(0, i);
      if (!name.isEmpty()) CBoxHDTVDevice->addItem(name);
    }
  }
  // The card the running player captures from is offered even when the
  // platform's device list does not show it (a test card, a /dev path).
  const QString playing = PlayerDeviceName();
  // For example, a player capturing from a device the box does not list gets that name appended as
  // the last item, so its current device can still be selected.
  if (!playing.isEmpty() && CBoxVideoDevice->findText(playing, Qt::MatchExactly) < 0) CBoxVideoDevice->addItem(playing);
}

void TFrmSetDevice::ShowSettings() {
  const TZnConfig& c = *Config;
  SelectText(CBoxVideoDevice, c.VideoDevice);
  SelectText(CBoxAudioDevice, c.AudioDevice);
  SelectText(CBoxVideoCompress, c.VideoCompressor);
  SelectText(CBoxAudioCompress, c.AudioCompressor);

  chbUseHDTV->setChecked(c.UseHDTV);
  // With HDTV off, the receiver box is disabled and left without a selection.
  CBoxHDTVDevice->setEnabled(c.UseHDTV);
  if (c.UseHDTV) {
    SelectText(CBoxHDTVDevice, c.HDTVDevice);
  } else {
    CBoxHDTVDevice->setCurrentIndex(-1);
  }

  SelectText(CBoxSubTypes, c.SubType);
  CBoxResolutions->setCurrentIndex(ResolutionRow(c.InputWidth, c.InputHeight));
  ChkHighResolution->setChecked(c.UseResolution);
  // Called directly, because setChecked emits no toggled signal when the state does not change.
  HighResolutionClicked();

  LBoxChannel->clear();
  for (const TZnChannel& channel : c.Channels) LBoxChannel->addItem(QString::number(channel.Number));
  // With a running player the edit shows the tuned channel; otherwise it keeps its text (11 on the
  // first run).
  if (PlayerRunning()) EditChannel->setText(QString::number(CurrentChannel()));

  EditPictureDisplayTime->setText(QString::number(c.PictureSeconds));
  CBoxCaptureRes->setCurrentIndex(ResolutionRow(c.CaptureWidth, c.CaptureHeight));
  EditMaxCaptureMinute->setText(QString::number(c.MaxCaptureMinutes));
  EditMaxCaptureSecond->setText(QString::number(c.MaxCaptureSeconds));
  // An index outside the list shows no selection, and TakeSettings then keeps the stored value.
  CBoxImgFormat->setCurrentIndex(c.StillFormat >= 0 && c.StillFormat < CBoxImgFormat->count() ? c.StillFormat : -1);
  CBoxJpegCompress->setCurrentIndex(
      c.StillCompression >= 0 && c.StillCompression < CBoxJpegCompress->count() ? c.StillCompression : -1);
}

void TFrmSetDevice::TakeSettings() {
  TZnConfig& c = *Config;
  // A box without a selection keeps the stored value: nothing was chosen.
  const auto chosen = [](const QComboBox* box, const QString& stored) {
    return box->currentIndex() >= 0 ? box->currentText() : stored;
  };
  const QString video = chosen(CBoxVideoDevice, c.VideoDevice);
  const QString audio = chosen(CBoxAudioDevice, c.AudioDevice);
  const QString subType = chosen(CBoxSubTypes, c.SubType);
  const int row = CBoxResolutions->currentIndex();
  const auto& table = CaptureResolutions();
  const bool rowValid = row >= 0 && row < static_cast<int>(table.size());

  // Compared before any field is overwritten, because the comparisons read the stored values.
  DeviceChanged = video != c.VideoDevice || audio != c.AudioDevice || subType != c.SubType ||
                  ChkHighResolution->isChecked() != c.UseResolution;
  // The resolution counts only when nothing else changed, the stored setting used it and a row is
  // chosen. For example, stored 640x480 with the 320x240 row chosen sets DeviceChanged.
  if (!DeviceChanged && c.UseResolution && rowValid)
    DeviceChanged = table[static_cast<size_t>(row)].Width != c.InputWidth ||
                    table[static_cast<size_t>(row)].Height != c.InputHeight;

  c.VideoDevice = video;
  c.UseHDTV = chbUseHDTV->isChecked();
  // Turning HDTV off also clears the stored receiver name.
  c.HDTVDevice = c.UseHDTV ? chosen(CBoxHDTVDevice, c.HDTVDevice) : QString();
  c.AudioDevice = audio;
  c.SubType = subType;
  // A valid row is taken even when the resolution option is unchecked, so the size is kept for
  // later.
  if (rowValid) {
    c.InputWidth = table[static_cast<size_t>(row)].Width;
    c.InputHeight = table[static_cast<size_t>(row)].Height;
  }
  c.UseResolution = ChkHighResolution->isChecked();
  c.PictureSeconds = LooseStrToInt(EditPictureDisplayTime->text());
  c.MaxCaptureMinutes = LooseStrToInt(EditMaxCaptureMinute->text());
  c.MaxCaptureSeconds = LooseStrToInt(EditMaxCaptureSecond->text());
  const int captureRow = CBoxCaptureRes->currentIndex();
  if (captureRow >= 0 && captureRow < static_cast<int>(table.size())) {
    c.CaptureWidth = table[static_cast<size_t>(captureRow)].Width;
    c.CaptureHeight = table[static_cast<size_t>(captureRow)].Height;
  }
  c.VideoCompressor = chosen(CBoxVideoCompress, c.VideoCompressor);
  c.AudioCompressor = chosen(CBoxAudioCompress, c.AudioCompressor);
  // An empty selection keeps the stored format and compression.
  if (CBoxImgFormat->currentIndex() >= 0) c.StillFormat = CBoxImgFormat->currentIndex();
  if (CBoxJpegCompress->currentIndex() >= 0) c.StillCompression = CBoxJpegCompress->currentIndex();
}

void TFrmSetDevice::VideoDeviceChanged() {
  const QString chosen = CBoxVideoDevice->currentText();
  // Adjusting the resolution is offered only when the chosen device is the one the running player
  // captures from. Any other choice, an empty choice or no running player unchecks the option,
  // which also disables the format and resolution boxes.
  const bool own = !chosen.isEmpty() && chosen == PlayerDeviceName();
  ChkHighResolution->setEnabled(own);
  if (!own) ChkHighResolution->setChecked(false);
}

void TFrmSetDevice::UseHDTVClicked() {
  // Written to Config at once, because ShowChannel, ChannelClicked and AutoTuneClicked read it
  // while the dialog is open. 취소 puts back the snapshot value.
  Config->UseHDTV = chbUseHDTV->isChecked();
  CBoxHDTVDevice->setEnabled(Config->UseHDTV);
  // The disabled box is empty and shows the button face.
  if (!Config->UseHDTV) CBoxHDTVDevice->setCurrentIndex(-1);
}

void TFrmSetDevice::HighResolutionClicked() {
  CBoxSubTypes->setEnabled(ChkHighResolution->isChecked());
  CBoxResolutions->setEnabled(ChkHighResolution->isChecked());
}

// ---------------------------------------------------------------------------
// Channels

int TFrmSetDevice::ReadChannel() const {
  // " 23 " reads as 23; an empty or non-numeric edit reads as 4.
  bool ok = false;
  const int channel = EditChannel->text().trimmed().toInt(&ok);
  return ok ? channel : 4;
}

int TFrmSetDevice::CurrentChannel() const {
  // The host's channel is preferred, then the player's; with neither the result is -1.
  if (host_.CurrentChannel) return host_.CurrentChannel();
  TZnTVPlayer* player = Player();
  return player ? player->GetChannel() : -1;
}

void TFrmSetDevice::ShowChannel(int channel) {
  TZnTVPlayer* player = Player();
  // Tunes only when the player runs, or when HDTV is used and any player exists. The edit then
  // shows the channel read back, which may differ from the one asked for; otherwise the edit just
  // shows the number.
  if (player && (player->State == 1 || Config->UseHDTV)) {
    if (host_.SetChannelGuarded) {
      host_.SetChannelGuarded(channel);
    } else {
      player->SetChannel(channel);
    }
    EditChannel->setText(QString::number(CurrentChannel()));
  } else {
    EditChannel->setText(QString::number(channel));
  }
}

void TFrmSetDevice::AddChannel(int channel) {
  // Keeps the list ascending and free of duplicates, and adds the number to Config only when a row
  // is inserted. For example, with 5, 9 and 13 listed, 11 goes in at row 2 and 9 changes nothing.
  int row = 0;
  for (; row < LBoxChannel->count(); ++row) {
    const int listed = LBoxChannel->item(row)->text().toInt();
    if (listed == channel) return;
    if (listed > channel) break;
  }
  LBoxChannel->insertItem(row, QString::number(channel));
  Config->Channels.AddNumber(channel);
}

void TFrmSetDevice::AddClicked() {
  StopAutoTune(false);
  bool ok = false;
  // Unlike ReadChannel, a non-numeric edit adds nothing here.
  const int channel = EditChannel->text().trimmed().toInt(&ok);
  if (ok) AddChannel(channel);
}

void TFrmSetDevice::DeleteClicked() {
  StopAutoTune(false);
  // Walking backward means deleting a row never shifts a row that has not been visited yet.
  for (int row = LBoxChannel->count() - 1; row >= 0; --row) {
    QListWidgetItem* item = LBoxChannel->item(row);
    if (!item->isSelected()) continue;
    Config->Channels.RemoveNumber(item->text().toInt());
    delete item;
  }
}

void TFrmSetDevice::ChannelStep(int delta) {
  StopAutoTune(false);
  // With 11 in the edit, ▲ tunes 12 and ▼ tunes 10.
  ShowChannel(ReadChannel() + delta);
}

void TFrmSetDevice::ChannelClicked() {
  StopAutoTune(false);
  QListWidgetItem* item = LBoxChannel->currentItem();
  if (!item) return;
  const int channel = item->text().toInt();
  // May create a new player, which ShowChannel below asks for anew.
  if (host_.InTVMode && !host_.InTVMode() && host_.SwitchToTVMode) host_.SwitchToTVMode();

  TZnConfig& c = *Config;
  const TZnSetDeviceBridge& bridge = host_.Bridge;
  const int last = c.LastFrameworkSource;
  // Re-selects the input only when the last recorded source is none of the codes 0, 5 and 6 that
  // this block writes. Because both last-source fields are then set to the code used, the next
  // click skips the block.
  if (last != 0 && last != 5 && last != 6 && c.UseHDTV && bridge.SelectInput && (!bridge.Ensure || bridge.Ensure())) {
    QString device;
    int code = 0;
    if (c.TunerDigitalMode) {
      device = c.HDTVDevice;
      code = c.AntennaInput ? 0 : 5;
    } else if (c.AntennaInput) {
      device = c.VideoDevice;
      code = 0;
    } else {
      // The analog device is looked up from the bridge only once and is kept in Config from then
      // on.
      if (c.AnalogTVDevice.isEmpty() && bridge.AnalogDevice) c.AnalogTVDevice = bridge.AnalogDevice(c.VideoDevice);
      device = c.AnalogTVDevice;
      code = 6;
    }
    bridge.SelectInput(device, code);
    c.LastAnalogSource = code;
    c.LastFrameworkSource = code;
  }
  ShowChannel(channel);
}

void TFrmSetDevice::AutoTuneClicked() {
  // A second click while the search runs ends it.
  if (AutoTuneRunning()) {
    // Stops and tunes back to the channel shown before the search.
    StopAutoTune(true);
    return;
  }
  TZnConfig& c = *Config;
  const TZnSetDeviceBridge& bridge = host_.Bridge;
  // When the receiver's live video is visible, its scan runs at once and replaces both the list
  // and Config's channels. A bridge without Scan leaves everything as it was.
  if (c.UseHDTV && bridge.LiveVideoVisible && bridge.LiveVideoVisible()) {
    if (!bridge.Scan) return;
    LBoxChannel->clear();
    c.Channels.Clear();
    // The scan is given LastFrameworkSource as its input code.
    for (int channel : bridge.Scan(c.LastFrameworkSource)) AddChannel(channel);
    if (bridge.CurrentChannel) EditChannel->setText(QString::number(bridge.CurrentChannel()));
    return;
  }
  if (!PlayerRunning()) return;
  int low = 0;
  int high = -1;
  // Without a running player, a channel range or a non-empty range, nothing is cleared.
  if (!Player()->ChannelRange(low, high) || high < low) return;
  LBoxChannel->clear();
  c.Channels.Clear();
  // The channel the search returns to when it finishes or is stopped with restore.
  tuneRemembered_ = ReadChannel();
  tuneNext_ = low;
  tuneLast_ = high;
  // Steps begin on the next pass of the event loop; AutoTuneStep tunes from low up to high.
  autoTuneTimer_->start();
}

void TFrmSetDevice::AutoTuneStep() {
  TZnTVPlayer* player = Player();
  // Without a running player there is nothing to tune or return to, so the search ends without
  // restoring.
  if (!player || player->State != 1) {
    StopAutoTune(false);
    return;
  }
  const int channel = tuneNext_++;
  EditChannel->setText(QString::number(channel));
  if (player->AutoTune(channel)) AddChannel(channel);
  // For a range 2..4, the ticks tune 2, 3 and 4; after 4, tuneNext_ is 5, which ends the search
  // and tunes back.
  if (tuneNext_ > tuneLast_) StopAutoTune(true);
}

void TFrmSetDevice::StopAutoTune(bool restore) {
  // Does nothing when no search runs, so every channel action can call it unconditionally.
  if (!autoTuneTimer_->isActive()) return;
  autoTuneTimer_->stop();
  if (restore && PlayerRunning()) ShowChannel(tuneRemembered_);
}
