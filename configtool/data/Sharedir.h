#pragma once
// TfmDirShare: the share-directory dialog (427 x 334, "공유 Directory 설정").
// A drive choice and a directory tree; the title label reads
// "디렉토리 설정 - " + the directory whenever it changes. OK ("확인(&O)")
// accepts, Cancel ("취소(&C)") rejects. SaveShareDir stores the choice as
// the registry value "ShareDir" (Windows form: backslashes, trailing "\").
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;
class QFileSystemModel;

class TfmDirShare : public QDialog {
 public:
  explicit TfmDirShare(QWidget* parent = nullptr);

  QString Directory() const { return directory_; }
  void SetDirectory(const QString& path);

  // A folder whose path holds a blank is refused (stored paths cannot keep
  // it): false with the message shown. Otherwise writes "ShareDir" and
  // returns true.
  static bool SaveShareDir(const QString& directory);
  // Runs the dialog starting at current; on OK stores the folder. Returns
  // the stored folder, empty when cancelled or refused.
  static QString Choose(QWidget* parent, const QString& current);

  QLabel* lblTitle;
  QComboBox* cbDrive;
  QTreeView* dirList;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 private:
  void DirectoryChanged(const QString& path);
  QFileSystemModel* model_;
  QString directory_;
};

extern const char* const kShareDirBlankMessage;
