#pragma once
// The control bar of content channel mode: plays a content channel, the
// clinic's library of downloaded content packages framed by an intro and an
// outro clip, item by item as the file bar plays its playlist, and shows each
// package's title from its TITLE.ini. A disease information clip asked for by
// a doctor's program is put right after the item that plays.
//
// Package and clip paths come from the database and must lie inside the
// share folder; anything else is logged and left out like a missing file.
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "mediacontrol/ZnFileControl.h"

class TZnKOVAControl : public TZnFileControl {
  Q_OBJECT

 public:
  explicit TZnKOVAControl(QWidget* parent = nullptr);
  ~TZnKOVAControl() override;

  // Builds the list of the channel named name and plays it from its start.
  void PlayChannel(const QString& name);
  void LoadChannel(const QString& name);
  // Puts the disease clip of playId after the current item; the seconds it
  // adds (0 when nothing was put in).
  int InsertDiseaseClip(int playId);
  // TITLE.ini's [TITLE] NAME in folder; empty when missing or "ERROR".
  static QString ReadPackageTitle(const QString& folder);

  // The share folder (native form; empty: none) and the folder of the
  // intro and outro clips.
  QString ShareFolder;
  QString FrameFolder;
  QStringList ChannelList;

 protected:
  QStringList* Playlist() const override;
  QString VolumeOption() const override;
  QString TitleOf(const QString& item) const override;
  // A channel that had to skip packages (a share away for a while) is read
  // and played again, instead of holding its closing's last frame until the
  // next slot.
  bool RestartsAtEnd() override;

 private:
  QString channel_;  // the name of the channel playing
  int leftOut_ = 0;  // its packages that could not be found when it was read
  QSet<QString> reportedLeftOut_;  // channel|folder said to be left out
  QTimer retry_;     // reads a channel again whose packages were all away
};
