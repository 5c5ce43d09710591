/*
 * Builds and edits ordered lists of content packages: LoadFromFolder scans the share's content
 * folder, and LoadChannel rebuilds a channel from its database rows, reusing packages already
 * scanned when given. Filter, and LoadChannel or AddCopy, set each item's Selected flag. The
 * selected items are then reached by index (GetSelected and the file getters) and turned into grid
 * rows. SaveChannel writes Name and every item in list order inside one transaction. The list owns
 * its items through unique_ptr, and the channel grid holds raw pointers into them.
 */
#include "configtool/data/ContsList.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTableWidget>
#include <algorithm>
#include <map>

#include "clinicdb/TsQuery.h"
#include "configtool/data/ToolLog.h"
#include "configtool/data/ZnToolData.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace {

// The first six characters, blanks removed, are a number (a leading "-"
// allowed when more than one character is left).
bool StartsWithNumber(const QString& name) {
  // Only the first six characters are checked: "12 345x" becomes "12345" and passes, while "-"
  // alone or "ab1234" fails.
  QString head = name.left(6);
  head.remove(QLatin1Char(' '));
  if (head.isEmpty()) return false;
  int from = 0;
  if (head.at(0) == QLatin1Char('-')) {
    if (head.size() < 2) return false;
    from = 1;
  }
  for (int i = from; i < head.size(); ++i)
    if (head.at(i) < QLatin1Char('0') || head.at(i) > QLatin1Char('9')) return false;
  return true;
}

bool IsContentFolderName(const QString& name) {
  // Folders that pass still need a valid package (LoadFromFolder) to enter the list.
  return StartsWithNumber(name) && !name.contains(QStringLiteral("001001_system")) &&
         !name.contains(QStringLiteral("MainImg"));
}

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

bool IsValidStoredPath(const QString& stored, QString* folder) {
  // Exactly ten digits after "KOVA\", prefix in any case: "kova\1010230330" passes and gives
  // "1010230330" in folder, while "KOVA\..\x" or eleven digits fail.
  static const QRegularExpression shape(QStringLiteral("^KOVA\\\\([0-9]{10})$"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = shape.match(stored);
  if (!m.hasMatch()) return false;
  if (folder) *folder = m.captured(1);
  return true;
}

bool IsValidCheckEntry(const QString& entry) {
  static const QRegularExpression shape(QStringLiteral("^[0-9]{6}$"));
  return shape.match(entry).hasMatch();
}

TContsList::TContsList(TDmZnToolData& data, const QString& name) : Name(name), data_(data) {}

void TContsList::Clear() { Items.clear(); }

bool TContsList::LoadFromFolder(const QString& folder) {
  Clear();
  try {
    const QString path = Paths::Resolve(Paths::FromWindows(folder));
    QDir dir(path);
    if (!dir.exists() || !dir.isReadable()) return false;
    // Hidden folders are listed too, so a package whose folder name starts with a dot is not
    // skipped for that reason.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : names) {
      try {
        if (!IsContentFolderName(name)) continue;
        auto content = std::make_unique<TAContent>();
        // TAContent::LoadFromFolder checks the name, start.swf and the title; a failed folder is
        // simply not added.
        if (content->LoadFromFolder(path + QLatin1Char('/') + name)) Items.push_back(std::move(content));
      } catch (...) {
        // An unreadable entry is left out.
      }
    }
    // Directory order is arbitrary on Linux: show the contents by code, then title.
    std::stable_sort(Items.begin(), Items.end(), [](const auto& a, const auto& b) {
      if (a->ContentCode != b->ContentCode) return a->ContentCode < b->ContentCode;
      return a->Title < b->Title;
    });
    // True even when no package was found; false only when the folder is missing, unreadable or
    // the scan threw.
    return true;
  } catch (...) {
    Clear();
    return false;
  }
}

bool TContsList::Filter(const QString& searchText, const QString& categoryName, const QString& categoryCode) {
  try {
    QStringList codes;
    // Code "0" stands for every category: it becomes the single code "0", which selects each
    // content below.
    if (categoryCode != QStringLiteral("0"))
      data_.FindCodes(categoryName, codes);
    else
      codes << QStringLiteral("0");
    QStringList checks;
    // Only six-digit entries are kept, so malformed entries can neither match nor throw in
    // left/mid/toInt below.
    for (const QString& entry : data_.ContentCheckList)
      if (IsValidCheckEntry(entry)) checks << entry;

    for (auto& content : Items) {
      content->Selected = false;
      for (const QString& code : codes) {
        // Each code is tried in turn, and the loop stops at the first code that leaves the content
        // selected.
        content->Selected = code == QStringLiteral("0") || content->CategoryCode == code;
        if (content->Selected && !searchText.isEmpty())
          content->Selected = content->Title.contains(searchText, Qt::CaseSensitive);
        // While a check list is present and this content has not yet matched an entry, the
        // check-list match alone decides Selected, replacing the category and title result; e.g.
        // "101023" matches CategoryCode "101" with SerialNumber 23.
        if (!checks.isEmpty() && !content->CheckMatched) {
          for (const QString& entry : checks) {
            content->Selected =
                content->CategoryCode == entry.left(3) && content->SerialNumber == entry.mid(3, 3).toInt();
            if (content->Selected) {
              // CheckMatched stays set on the item, so later filterings skip the check list for
              // it.
              content->CheckMatched = true;
              break;
            }
          }
        }
        if (content->Selected) break;
      }
    }
    // The check list restricts only the first filtering.
    data_.ContentCheckList.clear();
    return true;
  } catch (...) {
    // Emptied on failure too, so a failed filtering also uses up the check list.
    data_.ContentCheckList.clear();
    return false;
  }
}

int TContsList::SelectedCount() const {
  return static_cast<int>(std::count_if(Items.begin(), Items.end(), [](const auto& c) { return c->Selected; }));
}

TAContent* TContsList::GetSelected(int n) const {
  if (n < 0) return nullptr;
  for (const auto& c : Items)
    if (c->Selected && n-- == 0) return c.get();
  return nullptr;
}

QString TContsList::GetThumbnail(int n, const QString& defaultThumbnail) const {
  const TAContent* c = GetSelected(n);
  return c ? c->GetThumbnailFile(defaultThumbnail) : QString();
}

QString TContsList::GetMovie(int n) const {
  const TAContent* c = GetSelected(n);
  return c ? c->GetMovieFile() : QString();
}

QString TContsList::GetDescription(int n) const {
  const TAContent* c = GetSelected(n);
  return c ? c->GetDescriptionFile() : QString();
}

void TContsList::RunTime(int& minutes, int& seconds) const {
  minutes = 0;
  seconds = 0;
  // Every item counts, whether selected or not.
  for (const auto& c : Items) {
    minutes += c->Minutes;
    seconds += c->Seconds;
  }
  // Carry: contents of 3:50 and 2:30 sum to 5 minutes 80 seconds, which becomes 6 minutes 20
  // seconds.
  minutes += seconds / 60;
  seconds %= 60;
}

QString TContsList::RunTimeText() const {
  int minutes = 0, seconds = 0;
  RunTime(minutes, seconds);
  // TwoDigits pads to at least two digits and does not cut: 125 minutes give "125:05".
  return TwoDigits(minutes) + QLatin1Char(':') + TwoDigits(seconds);
}

// The temporary list is loaded without scanned packages, so each package folder is read again.
void ChannelRunTime(TDmZnToolData& data, const QString& name, const QString& shareFolder, int& minutes, int& seconds) {
  TContsList channel(data);
  channel.LoadChannel(name, shareFolder);
  channel.RunTime(minutes, seconds);
}

bool TContsList::MoveUp(int i) {
  // Index 0 has nothing above it; both bounds give false without changing the order.
  if (i <= 0 || i >= Count()) return false;
  std::swap(Items[i], Items[i - 1]);
  return true;
}

bool TContsList::MoveDown(int i) {
  // The last index, Count() - 1, has nothing below it.
  if (i < 0 || i >= Count() - 1) return false;
  std::swap(Items[i], Items[i + 1]);
  return true;
}

bool TContsList::Delete(int i) {
  if (i < 0 || i >= Count()) return false;
  Items.erase(Items.begin() + i);
  return true;
}

bool TContsList::AddCopy(const TAContent& content) {
  auto copy = std::make_unique<TAContent>();
  // The package is read again from disk, so a folder removed since the scan makes the copy fail;
  // only Path is taken from the given content.
  if (!copy->LoadFromFolder(content.Path)) return false;
  // Marked selected so it shows in the grids and is found by GetSelected.
  copy->Selected = true;
  Items.push_back(std::move(copy));
  return true;
}

bool TContsList::ContainsSelectedCode(const QString& code) const {
  return std::any_of(Items.begin(), Items.end(),
                     [&](const auto& c) { return c->Selected && c->ContentCode == code; });
}

bool TContsList::AnyWithoutVideo() const {
  return std::any_of(Items.begin(), Items.end(), [](const auto& c) { return !c->HasVideo; });
}

QList<QStringList> TContsList::ContentRows() const {
  QList<QStringList> rows;
  for (const auto& c : Items)
    if (c->Selected) rows << QStringList{c->Title, c->GetRunTimeText()};
  return rows;
}

QList<QStringList> TContsList::ChannelRows() const {
  QList<QStringList> rows;
  for (const auto& c : Items)
    if (c->Selected) rows << QStringList{QString::number(rows.size() + 1), c->Title, c->GetRunTimeText()};
  return rows;
}

namespace {

// Clears the attached objects, then one fixed header row and a row per line
// (one empty row when there is none).
void FillGrid(QTableWidget& grid, const QStringList& header, const QList<QStringList>& rows,
              const std::vector<TAContent*>& attached) {
  // The content pointers are removed from the first cells before clearContents deletes the items.
  for (int r = 0; r < grid.rowCount(); ++r)
    if (QTableWidgetItem* item = grid.item(r, 0)) item->setData(Qt::UserRole, QVariant());
  grid.clearContents();
  grid.setRowCount(1);
  grid.setColumnCount(static_cast<int>(header.size()));
  // The header plus one row per line, never fewer than two rows: an empty list still shows one
  // blank row under the header.
  grid.setRowCount(std::max<int>(static_cast<int>(rows.size()) + 1, 2));
  for (int col = 0; col < header.size(); ++col) grid.setItem(0, col, new QTableWidgetItem(header[col]));
  for (int r = 0; r < rows.size(); ++r) {
    for (int col = 0; col < rows[r].size(); ++col) grid.setItem(r + 1, col, new QTableWidgetItem(rows[r][col]));
    // Only the channel grid passes pointers; they point into Items and hold only while the list
    // keeps those items.
    if (r < static_cast<int>(attached.size()))
      grid.item(r + 1, 0)->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(attached[r])));
  }
}

}  // namespace

void TContsList::FillContentGrid(QTableWidget& grid) const {
  // No attached contents: the content grid rows carry no pointers.
  FillGrid(grid, {QStringLiteral("컨텐츠명"), QStringLiteral("시간")}, ContentRows(), {});
}

void TContsList::FillChannelGrid(QTableWidget& grid) const {
  std::vector<TAContent*> attached;
  for (const auto& c : Items)
    if (c->Selected) attached.push_back(c.get());
  FillGrid(grid, {QStringLiteral("No"), QStringLiteral("컨텐츠명"), QStringLiteral("시간")}, ChannelRows(), attached);
}

bool TContsList::LoadChannel(const QString& name, const QString& shareFolder, const TContsList* scanned) {
  Name = name;
  try {
    // The row count decides which positions are tried; positions missing from the query result are
    // skipped.
    const int n = data_.CountChannelContentsByName(name);
    const int id = data_.GetLibraryId(name);
    const QString share = Paths::FromWindows(shareFolder);
    // One query for all rows; positions 1 to the row count are taken.
    const std::map<int, TAContent> rows = data_.GetChannelContents(id);
    std::map<QString, const TAContent*> packages;
    if (scanned != nullptr)
      for (const auto& c : scanned->Items) packages.emplace(QDir::cleanPath(c->Path), c.get());
    for (int position = 1; position <= n; ++position) {
      const auto row = rows.find(position);
      if (row == rows.end()) continue;
      auto content = std::make_unique<TAContent>(row->second);
      // Only "KOVA\" + a ten-digit folder: anything else could read outside
      // the share, and is dropped like a missing folder.
      QString folder;
      if (!IsValidStoredPath(content->StoredPath(), &folder)) continue;
      const QString path = Paths::Resolve(share + QStringLiteral("/KOVA/") + folder);
      if (!QFileInfo(path).isDir()) continue;
      // A package already scanned is copied from memory instead of being read from disk again.
      if (const auto known = packages.find(QDir::cleanPath(path)); known != packages.end()) {
        // What reading the folder gives, with the row's id and stored path.
        const int contentId = content->ContentId;
        const QString stored = content->StoredPath();
        *content = *known->second;
        content->ContentId = contentId;
        content->SetStoredPath(stored);
        // The scanned copy may carry a check-list match from Filter; a channel item starts without
        // one.
        content->CheckMatched = false;
      } else if (!content->LoadFromFolder(path)) {
        continue;
      }
      // Every loaded channel item is selected, so all of them show in the channel grid.
      content->Selected = true;
      Items.push_back(std::move(content));
    }
    // True whenever the database counts rows, even if every row was dropped above.
    return n > 0;
  } catch (...) {
    return false;
  }
}

bool TContsList::SaveChannel(bool isNew, const QString& name) {
  if (!name.isEmpty()) Name = name;
  if (Name.trimmed().isEmpty()) return false;  // a channel without a name is never written
  // The message of the write that did not happen, for an error that none of
  // the steps below has shown (the name check, the transaction's start or
  // its commit): a failed save never passes silently.
  QString step = QStringLiteral("INSERT ERROR WQLIBMAIN");
  try {
    if (isNew && !data_.IsChannelNameFree(Name)) {
      ShowMessageBox(QStringLiteral("입력하신 스케쥴 명이 이미 존재 합니다. 다시 입력 하십시오."), TMsgIcon::Information);
      return false;
    }
    // The channel row and its contents together: any failure rolls back all.
    TToolTransaction transaction;
    const int id = data_.AddChannel(Name);
    // A negative id means the channel row was not written; returning before Commit leaves nothing
    // committed.
    if (id < 0) return false;
    std::vector<TAContent> contents;
    contents.reserve(Items.size());
    // The contents are copied by value in list order, so the saved order is the grid order.
    for (const auto& c : Items) contents.push_back(*c);
    if (!data_.ReplaceChannelContents(id, contents)) return false;
    // Changed only after the contents were written, so an error at commit names the contents
    // write: the delete message for an empty channel, the insert message otherwise.
    step = contents.empty() ? QStringLiteral("DELETE ERROR WQLIBSUBS") : QStringLiteral("INSERT ERROR WQLIBSUB");
    transaction.Commit();
    return true;
  } catch (const EClaimTakenOver& e) {
    ShowMessageBox(e.Message(), TMsgIcon::Error);
    return false;
  } catch (const EDbError& e) {
    ToolLog().Write(step, e.Message());
    ShowMessageBox(step, TMsgIcon::Error);
    return false;
  } catch (...) {
    return false;
  }
}
