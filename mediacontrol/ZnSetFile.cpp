/*
 * Edits file mode's playlist in a fixed-size modal dialog with a tree of name, folder and date
 * rows. EditPlaylist fills the rows from the given paths, runs the dialog, and on 확인 rebuilds the
 * paths from the rows. Add opens a file dialog and keeps only existing files; Delete and the
 * Delete key remove the selected rows. Play emits one row's path without touching the list. Every
 * path goes into a row as two columns, and RowPath joins them back.
 */
#include "mediacontrol/ZnSetFile.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

namespace {

// The ';;' separators split this into several filters the dialog offers; the first one, listing
// every extension, is selected by default.
const char* const kFilter =
    "미디어 파일(모든 유형) (*.mpeg *.mpg *.avi *.wmv *.asf *.wma *.bmp *.jpg *.gif *.swf *.mp4 *.png);;"
    "동영상 파일(MPEG) (*.mpeg *.mpg);;비디오 파일(AVI) (*.avi *.wmv);;윈도우 미디어 (*.asf *.wma *.wmv);;"
    "플래시 파일 (*.swf);;이미지 파일 (*.bmp *.jpg *.gif)";

QPushButton* Button(QWidget* parent, const QString& text, const QRect& bounds) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(bounds);
  return button;
}

}  // namespace

TZnSetFile::TZnSetFile(QWidget* owner) : QObject(owner) {
  // The form is parented to owner rather than to this object, so the destructor deletes it
  // explicitly. The list, the buttons and the file dialog are its children and go with it.
  EditorForm = new QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  EditorForm->setWindowTitle(QStringLiteral("재생 목록"));
  EditorForm->setFixedSize(480, 320);
  EditorForm->setFont(QFont(QStringLiteral("굴림"), 9));

  FileListView = new QTreeWidget(EditorForm);
  FileListView->setGeometry(8, 8, 373, 229);
  FileListView->setRootIsDecorated(false);
  FileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FileListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FileListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FileListView->setIconSize(QSize(16, 16));
  FileListView->setHeaderLabels({QStringLiteral("이름"), QStringLiteral("위치"), QStringLiteral("날짜")});
  FileListView->header()->resizeSection(0, 100);
  FileListView->header()->resizeSection(1, 150);
  FileListView->header()->resizeSection(2, 100);
  // The Delete key removes the selected rows, like the button.
  auto* del = new QShortcut(QKeySequence::Delete, FileListView, nullptr, nullptr, Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, &TZnSetFile::DeleteSelected);

  AddFileButton = Button(EditorForm, QStringLiteral("추가"), {388, 8, 75, 23});
  DeleteButton = Button(EditorForm, QStringLiteral("삭제"), {388, 36, 75, 23});
  PlayFileButton = Button(EditorForm, QStringLiteral("재생"), {388, 72, 75, 23});
  auto* divider = new QFrame(EditorForm);
  divider->setGeometry(8, 244, 457, 5);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  OKButton = Button(EditorForm, QStringLiteral("확인"), {260, 257, 101, 25});
  CancelButton = Button(EditorForm, QStringLiteral("취소"), {364, 257, 101, 25});
  OKButton->setDefault(true);

  OpenDialog = new QFileDialog(EditorForm, QStringLiteral("동영상 파일 선택"));
  OpenDialog->setFileMode(QFileDialog::ExistingFiles);
  // The filter holds non-ASCII labels, so its bytes are read as UTF-8.
  OpenDialog->setNameFilter(QString::fromUtf8(kFilter));
  OpenDialog->setOption(QFileDialog::ReadOnly);

  connect(AddFileButton, &QPushButton::clicked, this, &TZnSetFile::AddChosenFiles);
  connect(DeleteButton, &QPushButton::clicked, this, &TZnSetFile::DeleteSelected);
  // Only the first selected row is played; indexOfTopLevelItem turns it into a row number for
  // RowPath.
  connect(PlayFileButton, &QPushButton::clicked, this, [this] {
    const QList<QTreeWidgetItem*> selected = FileListView->selectedItems();
    emit Play(selected.isEmpty() ? QString() : RowPath(FileListView->indexOfTopLevelItem(selected.first())));
  });
  connect(OKButton, &QPushButton::clicked, EditorForm, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, EditorForm, &QDialog::reject);
}

TZnSetFile::~TZnSetFile() { delete EditorForm; }

void TZnSetFile::SetInitialDir(const QString& folder) { OpenDialog->setDirectory(folder); }

void TZnSetFile::AddFile(const QString& path) {
  // Stored entries reach the list through AddRow without this check; files the user adds must
  // exist, so folders and missing paths are dropped.
  if (QFileInfo(path).isFile()) AddRow(path);
}

void TZnSetFile::AddRow(const QString& path) {
  const QFileInfo info(path);
  auto* row = new QTreeWidgetItem(FileListView);
  row->setText(0, info.fileName());
  // The folder is kept in native separators for display; RowPath converts it back and joins it
  // with the name. A relative path therefore returns as an absolute one.
  row->setText(1, QDir::toNativeSeparators(info.absolutePath()));
  const QDateTime modified = info.lastModified();
  row->setText(2, info.isFile() && modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat)
                                                     : QStringLiteral("UNKNOWN"));
  // Built on the first call and shared by every row of every editor.
  static const QFileIconProvider icons;
  if (info.isFile()) row->setIcon(0, icons.icon(info));
}

QString TZnSetFile::RowPath(int row) const {
  const QTreeWidgetItem* item = FileListView->topLevelItem(row);
  // A row number outside the list has no item and gives an empty path.
  return item ? QDir(QDir::fromNativeSeparators(item->text(1))).filePath(item->text(0)) : QString();
}

void TZnSetFile::AddChosenFiles() {
  // Clears the file name left over from the last use, so the dialog opens with nothing
  // preselected.
  OpenDialog->selectFile(QString());
  if (OpenDialog->exec() != QDialog::Accepted) return;
  const QStringList chosen = OpenDialog->selectedFiles();
  // A cancelled dialog or an empty choice keeps the previous value.
  if (!chosen.isEmpty()) lastChosen_ = chosen.first();
  for (const QString& path : chosen) AddFile(path);
}

// Deleting a QTreeWidgetItem also takes it out of its tree, so this alone removes the rows.
void TZnSetFile::DeleteSelected() { qDeleteAll(FileListView->selectedItems()); }

bool TZnSetFile::EditPlaylist(QStringList& paths) {
  FileListView->clear();
  // Entries whose file cannot be reached now (a share offline) stay in the
  // list, marked UNKNOWN, so that confirming the edit does not lose them.
  for (const QString& path : paths) AddRow(path);
  if (EditorForm->exec() != QDialog::Accepted) return false;
  paths.clear();
  // Rows are read in their current order, so additions appear at the end and deletions are gone.
  for (int row = 0; row < FileListView->topLevelItemCount(); ++row) paths.append(RowPath(row));
  return true;
}
