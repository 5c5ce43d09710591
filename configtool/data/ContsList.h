#pragma once
// Content lists: the contents found in the share's content folder (the
// editor's left side, filtered by category and title) and the contents of one
// channel (a named, ordered playlist). Every operation reports failure only
// through its result; database errors are caught here.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "configtool/data/AContent.h"

class QTableWidget;
class TDmZnToolData;

class TContsList {
 public:
  explicit TContsList(TDmZnToolData& data, const QString& name = QString());

  std::vector<std::unique_ptr<TAContent>> Items;
  QString Name;  // the channel's name when the list is a channel

  void Clear();
  // Scans folder (the share's "KOVA" folder, found case-insensitively) for
  // content packages; false only when the folder cannot be read.
  bool LoadFromFolder(const QString& folder);
  // Sets every content's Selected from the category, the title text and the
  // content check list (used once, then emptied).
  bool Filter(const QString& searchText, const QString& categoryName, const QString& categoryCode);
  int SelectedCount() const;
  int Count() const { return static_cast<int>(Items.size()); }
  TAContent* GetSelected(int n) const;  // nullptr when there is none
  QString GetThumbnail(int n, const QString& defaultThumbnail = QString()) const;
  QString GetMovie(int n) const;
  QString GetDescription(int n) const;
  // The channel's run time: the sum over its contents (each the time its
  // package folder names), the seconds carried into minutes. Only packages
  // that are there count, as only those play on the panel.
  void RunTime(int& minutes, int& seconds) const;
  // RunTime as "mm:ss".
  QString RunTimeText() const;
  bool MoveUp(int i);
  bool MoveDown(int i);
  bool Delete(int i);
  // Appends an independent copy read again from the content's folder.
  bool AddCopy(const TAContent& content);
  bool ContainsSelectedCode(const QString& code) const;
  bool AnyWithoutVideo() const;

  // The grids' rows after the header, one per selected content.
  QList<QStringList> ContentRows() const;  // title, run time
  QList<QStringList> ChannelRows() const;  // number, title, run time
  // Header row 0 (fixed) and the rows above; ChannelGrid attaches each
  // content (Qt::UserRole pointer) to the row's first cell.
  void FillContentGrid(QTableWidget& grid) const;
  void FillChannelGrid(QTableWidget& grid) const;

  // The channel's contents from the database (name becomes Name); contents whose stored path is
  // not "KOVA\" + a ten-digit folder, or whose folder is missing or invalid,
  // are left out. False when the channel has none or on an error. A package
  // found in scanned (the share's packages just read) is taken from there
  // instead of reading its folder again.
  bool LoadChannel(const QString& name, const QString& shareFolder, const TContsList* scanned = nullptr);
  // Writes the channel (Name, or name when given) and its contents in list
  // order in one transaction; false, with nothing changed, on any error,
  // without a name, or when isNew and the name is taken.
  bool SaveChannel(bool isNew, const QString& name = QString());

 private:
  TDmZnToolData& data_;
};

// A saved channel's run time by the rule of TContsList::RunTime, its contents
// loaded from the share folder as the channel editor shows them; 0 and 0 for
// a channel without contents.
void ChannelRunTime(TDmZnToolData& data, const QString& name, const QString& shareFolder, int& minutes, int& seconds);

// "KOVA\" + a ten-digit folder name ("KOVA" in any case): the only stored
// paths taken from the database. Gives the folder name in folder.
bool IsValidStoredPath(const QString& stored, QString* folder = nullptr);
// A check-list entry that is used: six digits.
bool IsValidCheckEntry(const QString& entry);
