#pragma once
// The playlist editor of file mode: the playlist as rows of name, folder and
// date; files are added through a file dialog, removed, played on their own
// (without changing the list), and the result taken with 확인.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QFileDialog;
class QPushButton;
class QTreeWidget;

class TZnSetFile : public QObject {
  Q_OBJECT

 public:
  explicit TZnSetFile(QWidget* owner);
  ~TZnSetFile() override;

  // Shows the editor with paths; on 확인 paths is replaced by the rows in
  // order and true returned; otherwise paths is unchanged.
  bool EditPlaylist(QStringList& paths);
  void SetInitialDir(const QString& folder);
  // The first file chosen in the last Add; empty when Add was not used.
  QString LastChosenFile() const { return lastChosen_; }
  // Adds a row for an existing file; nothing for a missing one.
  void AddFile(const QString& path);

  // The editor's form and its controls (tests drive them).
  QDialog* EditorForm = nullptr;
  QTreeWidget* FileListView = nullptr;
  QFileDialog* OpenDialog = nullptr;
  QPushButton* AddFileButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QPushButton* PlayFileButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 signals:
  // The selected row's path (empty without a selection), to play on its own.
  void Play(const QString& path);

 private:
  void AddRow(const QString& path);
  void AddChosenFiles();
  void DeleteSelected();
  QString RowPath(int row) const;

  QString lastChosen_;
};
