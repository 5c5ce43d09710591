/*
 * Shows a modal dialog for picking the shared directory: a drive combo built from the mounted
 * volumes and a tree of directories from a QFileSystemModel rooted at the file system root. Every
 * selection change goes through DirectoryChanged, which keeps directory_ and the title label in
 * step. Choose runs the dialog. When it is accepted, Choose passes the chosen path to
 * SaveShareDir, which refuses paths with blanks and stores the path under the tool's registry key
 * as "ShareDir".
 */
#include "configtool/data/Sharedir.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "configtool/data/KovaRegistry.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

const char* const kShareDirBlankMessage =
    "공유 디렉토리의 경로에 공백이 있습니다.\r\r공백이 없는 폴더를 선택해 주십시오.";

TfmDirShare::TfmDirShare(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("공유 Directory 설정"));
  setFixedSize(427, 334);
  // The dialog must not delete itself on close: Choose creates it on the stack and reads
  // Directory() after exec returns.
  setAttribute(Qt::WA_DeleteOnClose, false);
  lblTitle = new QLabel(QStringLiteral("디렉토리 설정"), this);
  QFont bold = lblTitle->font();
  bold.setBold(true);
  lblTitle->setFont(bold);
  cbDrive = new QComboBox(this);
  // Drives are the mounted file systems; their names shown upper-case.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady())
      cbDrive->addItem(volume.rootPath().toUpper(), volume.rootPath());
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath(QDir::rootPath());
  dirList = new QTreeView(this);
  dirList->setModel(model_);
  // Only the name column stays visible; size, type and date are hidden.
  for (int c = 1; c < model_->columnCount(); ++c) dirList->hideColumn(c);
  dirList->header()->hide();
  btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
  btnCancel = new QPushButton(QStringLiteral("취소(&C)"), this);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addWidget(cbDrive);
  layout->addWidget(dirList, 1);
  layout->addLayout(buttons);

  connect(cbDrive, &QComboBox::currentIndexChanged, this, [this](int index) {
    RunGuarded(QStringLiteral("cbDriveChange"), [&] {
      const QString root = cbDrive->itemData(index).toString();
      // A drive whose root already prefixes the current directory leaves the selection alone; root
      // "/" prefixes every absolute path, so choosing it never moves the tree.
      if (!root.isEmpty() && !directory_.startsWith(root)) SetDirectory(root);
    });
  });
  connect(dirList->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            RunGuarded(QStringLiteral("dirListChange"), [&] { DirectoryChanged(model_->filePath(current)); });
          });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Starts at the home directory; Choose may move it to the stored directory before the dialog is
  // shown.
  SetDirectory(QDir::homePath());
}

void TfmDirShare::SetDirectory(const QString& path) {
  const QModelIndex index = model_->index(path);
  // A path the model has no index for still becomes directory_, with no tree selection.
  if (index.isValid()) {
    dirList->setCurrentIndex(index);
    dirList->scrollTo(index);
  }
  DirectoryChanged(path);
}

void TfmDirShare::DirectoryChanged(const QString& path) {
  directory_ = path;
  lblTitle->setText(QStringLiteral("디렉토리 설정 - ") + path);
}

bool TfmDirShare::SaveShareDir(const QString& directory) {
  // A path with a blank is refused before anything is written, and the user is told why.
  if (directory.contains(QLatin1Char(' '))) {
    ShowMessageBox(QString::fromUtf8(kShareDirBlankMessage), TMsgIcon::Information);
    return false;
  }
  QString stored = Paths::ToWindows(directory);
  // The stored form always ends with a backslash, which is added when missing.
  if (!stored.endsWith(QLatin1Char('\\'))) stored += QLatin1Char('\\');
  return Registry::WriteString(QString::fromLatin1(kKovaRegistryKey), QStringLiteral("ShareDir"), stored);
}

QString TfmDirShare::Choose(QWidget* parent, const QString& current) {
  TfmDirShare dialog(parent);
  if (!current.isEmpty()) dialog.SetDirectory(current);
  if (dialog.exec() != QDialog::Accepted) return QString();
  // The caller gets the chosen path as picked, not the Windows form written to the registry; a
  // cancel or a failed write gives an empty string.
  return SaveShareDir(dialog.Directory()) ? dialog.Directory() : QString();
}
