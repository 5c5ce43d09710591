#include "mediacontrol/ZnKOVAControl.h"

#include <QFileInfo>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

TZnKOVAControl::TZnKOVAControl(QWidget* parent) : TZnFileControl(parent) {
  QString share = ReadShareDirectory().trimmed();
  // As the channel's packages are read: spaces are no part of the folder.
  share.remove(QLatin1Char(' '));
  ShareFolder = share.isEmpty() ? Folders::Executable() : Paths::FromWindows(share);
  FrameFolder = Folders::Executable() + QStringLiteral("/KOVA/001001_system");
  retry_.setSingleShot(true);
  retry_.setInterval(30000);
  connect(&retry_, &QTimer::timeout, this, [this] {
    // Only while this bar still plays that channel and nothing else started.
    if (Player && ChannelList.isEmpty() && !channel_.isEmpty()) PlayChannel(channel_);
  });
}

// The volume option is this bar's: players are put away before the base goes.
TZnKOVAControl::~TZnKOVAControl() { DestroyPlayers(); }

QStringList* TZnKOVAControl::Playlist() const { return const_cast<QStringList*>(&ChannelList); }

QString TZnKOVAControl::VolumeOption() const { return QStringLiteral("KOVAVOLUME"); }

QString TZnKOVAControl::TitleOf(const QString& item) const { return ReadPackageTitle(QFileInfo(item).path()); }

QString TZnKOVAControl::ReadPackageTitle(const QString& folder) {
  const QString path = Paths::Resolve(folder + QStringLiteral("/TITLE.ini"));
  if (!QFileInfo(path).isFile()) return QString();
  TIniFile ini(path);
  const QString name = ini.ReadString(QStringLiteral("TITLE"), QStringLiteral("NAME"), QStringLiteral("ERROR"));
  return name == QLatin1String("ERROR") ? QString() : name;
}

void TZnKOVAControl::LoadChannel(const QString& name) {
  ChannelList.clear();
  leftOut_ = 0;
  if (!Config) return;
  TDmZnData& data = Config->Data();
  const int library = data.GetLibraryId(name);
  if (library <= 0) {
    qWarning("media: no content channel \"%s\"", qPrintable(name));
    return;
  }
  QStringList folders;
  data.GetLibraryFiles(folders, library);
  for (const QString& folder : folders) {
    QString why = QStringLiteral("no package folder stored");
    const QString movie = folder.trimmed().isEmpty()
                              ? QString()
                              : Paths::ResolveInside(ShareFolder, folder + QStringLiteral("\\start.swf"), &why);
    const QString key = name + QLatin1Char('|') + folder;
    if (movie.isEmpty()) {
      ++leftOut_;
      // Once until it is found again: a channel read again each pass while
      // the share is away would otherwise repeat it every few seconds.
      if (!reportedLeftOut_.contains(key))
        qWarning("media: content \"%s\" of channel \"%s\" left out: %s", qPrintable(folder), qPrintable(name),
                 qPrintable(why));
      reportedLeftOut_.insert(key);
      continue;
    }
    reportedLeftOut_.remove(key);
    ChannelList.append(movie);
  }
  if (ChannelList.isEmpty()) return;
  ChannelList.prepend(FrameFolder + QStringLiteral("/intro.swf"));
  ChannelList.append(FrameFolder + QStringLiteral("/end.swf"));
}

void TZnKOVAControl::PlayChannel(const QString& name) {
  FileIndex = 0;
  skippedThisPass_ = 0;
  channel_ = name;
  LoadChannel(name);
  if (ChannelList.isEmpty() && leftOut_ > 0) {
    // Every package is away (a share not reachable): read the channel again
    // later rather than leave the area as it is for the whole slot.
    retry_.start();
    return;
  }
  PlayCurrent();
}

bool TZnKOVAControl::RestartsAtEnd() {
  if (SingleFile || channel_.isEmpty() || (skippedThisPass_ == 0 && leftOut_ == 0)) return false;
  LoadChannel(channel_);
  return !ChannelList.isEmpty();
}

int TZnKOVAControl::InsertDiseaseClip(int playId) {
  if (SingleFile || ChannelList.isEmpty() || !Config) return 0;
  TDmZnData& data = Config->Data();
  const int fileId = data.GetFirstDiseaseFileId(playId);
  const QString file = data.GetDiseaseFileName(fileId);
  // Straight from the share folder; without one there is nothing to play.
  QString share = ReadShareDirectory().trimmed();
  QString why;
  const QString path = Paths::ResolveInside(share.isEmpty() ? QString() : Paths::FromWindows(share), file, &why);
  if (path.isEmpty()) {
    qWarning("media: disease clip %d (\"%s\") not played: %s", playId, qPrintable(file), qPrintable(why));
    return 0;
  }
  ChannelList.insert(std::clamp(FileIndex + 1, 0, int(ChannelList.size())), path);
  return std::max(0, data.GetDiseaseFileSeconds(fileId));
}
