#pragma once
// One content: a downloaded content folder (the package the panel plays) and
// the item of a content channel. The folder name has 10 characters: a 6-digit
// content code (3-digit category, 3-digit serial number), then 2 digits of
// minutes and 2 of seconds; the folder holds "start.swf" and "TITLE.ini"
// with [TITLE] NAME.
#include <QString>

class TAContent {
 public:
  int ContentId = 0;  // WQLSID when read from a channel
  QString Path;       // the folder on disk
  QString Title;      // [TITLE] NAME; WQLSNAME
  int Minutes = 0;    // WQLSMIN
  int Seconds = 0;    // WQLSSEC
  int SerialNumber = 0;
  QString ClassCode;     // first character
  QString CategoryCode;  // characters 1 to 3
  QString ContentCode;   // characters 1 to 6
  bool Selected = false;
  bool CheckMatched = false;
  bool HasVideo = false;  // the folder holds "start.avi"

  // WQLSPATH: "KOVA\" + the folder's name while Path is set; otherwise the
  // value read from the database.
  QString StoredPath() const;
  void SetStoredPath(const QString& value) { storedPath_ = value; }

  // False when the path is not a content folder (and then nothing is kept).
  bool LoadFromFolder(const QString& path);
  QString GetRunTimeText() const;  // "mm:ss"
  QString GetDescriptionFile() const;  // con01.txt
  QString GetMovieFile() const;        // start.swf
  // img.jpg when the folder has one, else defaultThumbnail.
  QString GetThumbnailFile(const QString& defaultThumbnail = QString()) const;

 private:
  QString storedPath_;
};
