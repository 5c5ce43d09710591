#include "mediacontrol/ZnFileControl.h"

#include <algorithm>

#include <QFileInfo>

#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnFilePlayer.h"
#include "media/ZnFlashPlayer.h"
#include "mediacontrol/ZnImageButton.h"
#include "mediacontrol/ZnSetFile.h"
#include "platform/Paths.h"

namespace {

constexpr int kTickMs = 200;
// A pass in which nothing could play is tried again after this.
constexpr int kRetryMs = 30000;

bool IsFlash(const QString& path) { return QFileInfo(path).suffix().compare(QLatin1String("swf"), Qt::CaseInsensitive) == 0; }

// A Flash movie with a video of the same name beside it plays the video.
QString Substituted(const QString& path) {
  if (!IsFlash(path)) return path;
  const QFileInfo info(path);
  // In any letter case, as packages copied from Windows name it.
  const QString avi = Paths::Resolve(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".avi"));
  return QFileInfo(avi).isFile() ? avi : path;
}

}  // namespace

TZnFileControl::TZnFileControl(QWidget* parent) : TZnMediaControl(parent) {
  TickTimer.setInterval(kTickMs);
  connect(&TickTimer, &QTimer::timeout, this, &TZnFileControl::Tick);
  TickTimer.start();
  PlayButton = AddButton(10, 0, QStringLiteral("재생(Ctrl+P)"), QString(), [this] { PlayCurrent(); }, false, 3010, 3004, 41, 41);
  StopButton = AddButton(58, 0, QStringLiteral("정지(Ctrl+S)"), QString(), [this] { StopCurrent(); }, false, 3011, 3005, 41, 41);
  PrevButton = AddButton(10, 45, QStringLiteral("이전 파일(Ctrl+B)"), QString(), [this] { PlayPrevious(); }, false, 3012, 3006, 41, 41);
  NextButton = AddButton(58, 45, QStringLiteral("다음 파일(Ctrl+F)"), QString(), [this] { PlayNext(); }, false, 3013, 3007, 41, 41);
  EditButton = AddButton(12, 95, QStringLiteral("재생할 동영상파일 목록 편집(Ctrl+O)"), QString(), [this] { EditPlaylist(); }, true, 3014, 3008, 18, 37);
  RepeatButton = AddButton(60, 95, QStringLiteral("반복 재생(Ctrl+T)"), QString(), [this] { ToggleRepeat(); }, false, 3015, 3009, 18, 37);
  SetJPEGImage(4015);
}

TZnFileControl::~TZnFileControl() { DestroyPlayers(); }

void TZnFileControl::CreatePlayers() {
  if (FilePlayer) return;
  FilePlayer = new TZnFilePlayer(this);
  FilePlayer->SetConfig(Config);
  connect(FilePlayer, &TZnFilePlayer::FileOpened, this, &TZnFileControl::FileOpened);
  connect(FilePlayer, &TZnMediaPlayer::GraphEvent, this, &TZnFileControl::PlaybackEvent);
  connect(FilePlayer, &TZnMediaPlayer::StatusText, this, &TZnFileControl::PlayerStatus);
  Player = FilePlayer;
  FlashPlayer = new TZnFlashPlayer(this);
  if (Config) FlashPlayer->MaxPlaySeconds = Config->FlashMaxSeconds;
  connect(FlashPlayer, &TZnFlashPlayer::StatusText, this, &TZnFileControl::PlayerStatus);
  // Under a movie on screen the last item's frame is no longer needed: what
  // shows when the movie ends is black, not that frame.
  connect(FlashPlayer, &TZnFlashPlayer::Shown, this, [this] {
    if (FilePlayer) FilePlayer->ClearPicture();
  });
  SetVolumeLevel(Config ? Config->Data().GetPanelOptionNumberOr(VolumeOption(), 0) : 0);
}

void TZnFileControl::DestroyPlayers() {
  TickTimer.stop();
  ++advance_;
  if (FlashPlayer) FlashPlayer->ReleaseMovie();
  delete FlashPlayer;
  FlashPlayer = nullptr;
  if (FilePlayer) {
    SaveVolume(VolumeOption());
    delete FilePlayer;
  }
  FilePlayer = nullptr;
  Player = nullptr;
}

void TZnFileControl::AssignConfig(TZnConfig* config) {
  TZnMediaControl::AssignConfig(config);
  RepeatPlay = config && config->RepeatFiles;
  if (FilePlayer) FilePlayer->SetConfig(config);
  if (FlashPlayer && config) FlashPlayer->MaxPlaySeconds = config->FlashMaxSeconds;
}

QStringList* TZnFileControl::Playlist() const { return Config ? &Config->PlayFiles : nullptr; }

QString TZnFileControl::VolumeOption() const { return QStringLiteral("FILEVOLUME"); }

QString TZnFileControl::TitleOf(const QString& item) const { return QFileInfo(item).fileName(); }

void TZnFileControl::PlayerStatus(const QString& text) { emit StatusChanged(text); }

bool TZnFileControl::Start(const QString& path) {
  if (IsFlash(path)) {
    if (!FlashPlayer) return false;
    // No pending events are handled in between: a change notice handled
    // there could destroy the players this start is using.
    FlashPlayer->PlayMovie(VideoOwner, path);
    FlashPlayer->Resume();
    ElapsedMs = 0;
    TickTimer.start();
    // Ended already: the movie is missing or Flash cannot play here.
    return !FlashPlayer->Finished();
  }
  if (!FilePlayer) return false;
  FilePlayer->SetFileName(path);
  FilePlayer->Command(fcPlay);
  return FilePlayer->State != 0;
}

void TZnFileControl::PlayCurrent() {
  QStringList* list = Playlist();
  if (!list || FileIndex < 0 || FileIndex >= list->size()) return;
  const QString item = (*list)[FileIndex];
  const QString title = TitleOf(item);
  // The playlist keeps the video that stands in for a Flash movie.
  const QString next = Substituted(item);
  StopCurrent(next);
  SingleFile = false;
  CurrentFile = next;
  (*list)[FileIndex] = CurrentFile;
  if (!Start(CurrentFile)) {
    SkipFailed();
    return;
  }
  failedInRow_ = 0;
  reportedNothing_ = false;
  reportedItems_.remove(CurrentFile);
  emit TitleChanged(title);
}

void TZnFileControl::ReportUnplayable(const QString& path) {
  const QFileInfo info(path);
  QString text;
  if (!info.exists())
    text = QStringLiteral("파일이 없습니다: ") + path;
  else if (info.isDir())
    text = QStringLiteral("파일이 아니라 폴더입니다: ") + path;
  else if (!info.isFile())
    text = QStringLiteral("일반 파일이 아닙니다: ") + path;
  else
    return;  // the player has said why it could not play the file
  emit StatusChanged(text);
  // Once per item until it plays again, not once per pass.
  if (reportedItems_.contains(path)) return;
  reportedItems_.insert(path);
  qWarning("media: %s", qPrintable(text));
}

void TZnFileControl::SkipFailed() {
  const QStringList* list = Playlist();
  ReportUnplayable(CurrentFile);
  ++skippedThisPass_;
  if (!list || ++failedInRow_ >= list->size()) {
    if (!reportedNothing_) {
      reportedNothing_ = true;
      const QString text = QStringLiteral("재생 목록에 재생할 수 있는 파일이 없습니다.");
      qWarning("media: %s; trying again every %d s", qPrintable(text), kRetryMs / 1000);
      emit StatusChanged(text);
    }
    failedInRow_ = 0;
    // No item's last frame stays on while nothing plays.
    if (FilePlayer) FilePlayer->ClearPicture();
    if (FlashPlayer) FlashPlayer->StopMovie();
    // An unattended screen does not stay black: a share that comes back
    // plays again without anybody touching the panel.
    QTimer::singleShot(kRetryMs, this, [this, ticket = ++advance_] {
      if (ticket == advance_ && Player) PlayFromStart();
    });
    return;
  }
  // Soon, not now: the event loop runs between items, and a stop or a
  // new choice in the meantime cancels the skip.
  QTimer::singleShot(0, this, [this, ticket = ++advance_] {
    if (ticket == advance_) PlayNext();
  });
}

void TZnFileControl::StopCurrent(const QString& next) {
  ++advance_;
  // A movie comes next: what is on screen stays until it has drawn, so the
  // change shows no black in between.
  const bool keepPicture = IsFlash(next);
  if (IsFlash(CurrentFile)) {
    TickTimer.stop();
    if (FlashPlayer) FlashPlayer->StopMovie(keepPicture);
    return;
  }
  if (FilePlayer) FilePlayer->Command(keepPicture ? fcStopKeepingPicture : fcStop);
}

void TZnFileControl::PlayPrevious() {
  const QStringList* list = Playlist();
  if (!list || FileIndex <= 0 || FileIndex >= list->size()) return;
  --FileIndex;
  PlayCurrent();
}

void TZnFileControl::PlayNext() {
  const QStringList* list = Playlist();
  if (!list || list->isEmpty()) return;
  if (FileIndex < 0 || FileIndex >= list->size() - 1) {
    if (!RepeatPlay && !RestartsAtEnd()) {
      // The end of a pass in which something failed: nothing more to try.
      failedInRow_ = 0;
      return;
    }
    FileIndex = 0;
    skippedThisPass_ = 0;
  } else {
    ++FileIndex;
  }
  PlayCurrent();
}

void TZnFileControl::PlayFromStart() {
  // A list holding a movie has the movie's view ready before it is due.
  if (const QStringList* list = Playlist(); FlashPlayer && list && std::any_of(list->begin(), list->end(), IsFlash))
    FlashPlayer->Prepare(VideoOwner);
  FileIndex = 0;
  skippedThisPass_ = 0;
  PlayCurrent();
}

void TZnFileControl::PlaySingle(const QString& path) {
  SingleFile = true;
  StopCurrent();
  CurrentFile = Substituted(path);
  if (Start(CurrentFile)) emit TitleChanged(TitleOf(path));
}

void TZnFileControl::PlayFile(const QString& path) {
  SingleFile = false;
  PlaySingle(path);
}

void TZnFileControl::ToggleRepeat() {
  RepeatPlay = !RepeatPlay;
  if (Config) Config->RepeatFiles = RepeatPlay;
  emit RepeatChanged(RepeatPlay);
}

void TZnFileControl::EditPlaylist() {
  // Always the file mode's playlist, also from the content bar.
  QStringList* list = Config ? &Config->PlayFiles : nullptr;
  if (!list) return;
  TZnSetFile editor(this);
  connect(&editor, &TZnSetFile::Play, this, &TZnFileControl::PlaySingle);
  if (!Config->PlayFileDir.isEmpty()) editor.SetInitialDir(Config->PlayFileDir);
  if (!editor.EditPlaylist(*list)) return;
  FileIndex = 0;
  const QString chosen = editor.LastChosenFile();
  Config->PlayFileDir = chosen.isEmpty() ? QString() : QFileInfo(chosen).absolutePath() + QLatin1Char('/');
}

void TZnFileControl::TogglePause() {
  if (!FilePlayer) return;
  FilePlayer->Command(fcPauseResume);
  if (TickTimer.isActive())
    TickTimer.stop();
  else
    TickTimer.start();
}

void TZnFileControl::BtnFileLeftClick() {
  if (!FilePlayer || FilePlayer->State != 1) return;
  const double position = FilePlayer->Position();
  FilePlayer->SetPosition(position < 500 ? 10 : position - 500);
}

void TZnFileControl::BtnFileRightclick() {
  if (FilePlayer && FilePlayer->State == 1) FilePlayer->SetPosition(FilePlayer->Position() + 500);
}

void TZnFileControl::FileOpened(const QString& name, double duration) {
  Q_UNUSED(duration);
  if (name.isEmpty()) {
    TickTimer.stop();
    return;
  }
  TickTimer.start();
  ElapsedMs = 0;
  emit StatusChanged(QString());
  emit TitleChanged(TitleOf(name));
}

void TZnFileControl::PlaybackEvent(int code) {
  // A failure in the middle of an item ends it like its end does: the list
  // goes on rather than stopping on an unattended screen.
  if (code != geComplete && code != geErrorAbort) return;
  emit TitleChanged(QString());
  if (!SingleFile) PlayNext();
}

void TZnFileControl::Tick() {
  if (IsFlash(CurrentFile)) {
    if (FlashPlayer && FlashPlayer->Finished() && !SingleFile) PlayNext();
    return;
  }
  if (!FilePlayer || FilePlayer->State == 0) return;
  ElapsedMs += kTickMs;
  // A picture shows for its display time and a second more.
  const int seconds = Config ? Config->PictureSeconds : 3;
  if (FilePlayer->IsPicture() && ElapsedMs / 1000 > seconds && !SingleFile) PlayNext();
}

void TZnFileControl::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
  if (!FilePlayer) return;
  if (key == Qt::Key_Space) {
    TogglePause();
    return;
  }
  if (!(modifiers & Qt::ControlModifier)) return;
  switch (key) {
    case Qt::Key_B: PlayPrevious(); break;
    case Qt::Key_F: PlayNext(); break;
    case Qt::Key_O: EditPlaylist(); break;
    case Qt::Key_P: PlayCurrent(); break;
    case Qt::Key_S: StopCurrent(); break;
    case Qt::Key_T: ToggleRepeat(); break;
    default: break;
  }
}
