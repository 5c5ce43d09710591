#pragma once
// TZnSetFileDig: the media file chooser of the schedule editor, and the
// registry value "SchFileDir" that remembers its last folder.
#include <QString>
#include <functional>

class TZnSetFileDig {
 public:
  static const char* const Title;             // "동영상 파일 선택"
  // The filter in its stored "name|patterns|" form; the first, "all media"
  // entry also holds the formats the panel plays on Linux.
  static const char* const Filter;

  void SetInitialDir(const QString& folder) { initialDir_ = folder; }
  QString InitialDir() const { return initialDir_; }
  // Runs the open dialog (multiple selection; only the first file is kept).
  // Always true: whether a file was chosen is told by GetFileName.
  bool Execute();
  QString GetFileName() const { return fileName_; }
  // A picture by the extension, in any case: JPG, JPEG, GIF, BMP, and PNG,
  // which the panel also shows as a still picture.
  static bool IsImageFile(const QString& file);
  // The filter in Qt's form ("name (*.a *.b);;...").
  static QString QtFilter();

  // Chooses instead of the dialog in this process (tests, runs without a
  // GUI): given the initial folder, gives the chosen file or an empty text.
  // An empty function restores the dialog.
  static void SetChooser(std::function<QString(const QString& initialDir)> chooser);

 private:
  QString initialDir_;
  QString fileName_;
};

// "SchFileDir" under SOFTWARE\Norvel\KOVA: empty when missing; false when it
// could not be written.
QString ReadSchFileDirectory();
bool WriteSchFileDirectory(const QString& folder);
