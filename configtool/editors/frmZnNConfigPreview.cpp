#include "configtool/editors/frmZnNConfig.h"

// The channel editor's preview: the chosen package's thumbnail, picture and
// description, and its video played in the panel's file control.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QWindow>

#include "configtool/data/AContent.h"
#include "configtool/data/ContsList.h"
#include "mediacontrol/ZnFileControl.h"
#include "platform/Cp949.h"
#include "platform/Paths.h"

namespace {

// A description is a few lines; only its start is read, so a huge file
// neither fills the memory nor holds up the window.
constexpr qint64 kDescriptionBytes = 16 * 1024;

// The start of a text file written on a Windows PC: UTF-8 when it is valid
// UTF-8, CP949 otherwise. A file cut at the limit ends with its last whole
// line (a line break is never part of a multi-byte character in either).
QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray bytes = file.read(kDescriptionBytes);
  if (!file.atEnd()) {
    const qsizetype lastBreak = bytes.lastIndexOf('\n');
    if (lastBreak > 0) {
      bytes.truncate(lastBreak + 1);
    } else {
      // One long line: drop a character cut in half at the end.
      for (int cut = 1; cut <= 3 && !Cp949::IsValidUtf8(bytes); ++cut)
        if (Cp949::IsValidUtf8(bytes.chopped(cut))) bytes.chop(cut);
    }
  }
  return Cp949::IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : Cp949::Decode(bytes);
}

}  // namespace

QTableWidget* TfrmZnNConfig::ActiveTable() const { return ActiveGrid == 0 ? grdConList : grdBroadList; }

TContsList* TfrmZnNConfig::ActiveList() const { return ActiveGrid == 0 ? contentList_.get() : ChannelList; }

void TfrmZnNConfig::grdConListClick() {
  ActiveGrid = 0;
  btnStopClick();
  ShowThumbnailAndDescription();
}

void TfrmZnNConfig::grdBroadListClick() {
  ActiveGrid = 1;
  SetActiveSide(1);
  ShowThumbnailAndDescription();
}

void TfrmZnNConfig::ShowThumbnail(const QString& file) {
  const QString path = Paths::Resolve(Paths::FromWindows(file));
  if (file.isEmpty() || !QFileInfo(path).isFile()) return;
  QPixmap picture(path, "JPG");
  if (picture.isNull()) picture.load(path);  // a picture named .jpg in another format
  if (picture.isNull()) return;
  ScreenImg->setPixmap(picture.scaled(ScreenImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  ShowPicture();
}

void TfrmZnNConfig::ShowPicture() {
  ScreenImg->raise();
  ScreenImg->show();
  // Raised on the X server too: the video's window, made after it, lies
  // above it there even when the picture is last among its siblings (where
  // raise() does nothing more).
  if (QWindow* window = ScreenImg->windowHandle()) window->raise();
}

void TfrmZnNConfig::ShowThumbnailAndDescription() {
  const TContsList* list = ActiveList();
  const int n = ActiveTable()->currentRow() - 1;
  if (list == nullptr || n < 0) return;
  ShowThumbnail(list->GetThumbnail(n, DefaultThumbnail()));
  const QString description = list->GetDescription(n);
  if (description.isEmpty() || !QFileInfo(description).isFile()) {
    ProgramMemo->clear();
    return;
  }
  QStringList lines{QString()};
  for (const QString& line : ReadText(description).split(QLatin1Char('\n')))
    lines << QStringLiteral("  ") + QString(line).remove(QLatin1Char('\r'));
  ProgramMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrmZnNConfig::btnPlayClick() {
  const TContsList* list = ActiveList();
  const int n = ActiveTable()->currentRow() - 1;
  if (list == nullptr || n < 0) return;
  const QString movie = list->GetMovie(n);
  if (movie.isEmpty() || !QFileInfo(movie).isFile()) return;
  try {
    if (!previewActive_) {
      // The preview area gets its own window before a movie's does: the
      // movie's window, held beside it, is made native after it and so lies
      // above it. Made the other way round (the movie first, which makes its
      // siblings native after itself), the black area covered the movie.
      PanVideo->winId();
      preview_->AssignConfig(device_);
      preview_->Activate(PanVideo);
      previewActive_ = true;
    }
    ScreenImg->hide();
    preview_->StopCurrent();
    preview_->PlayFile(movie);
  } catch (...) {
    // The preview is a convenience: a failure leaves the picture.
  }
}

void TfrmZnNConfig::btnStopClick() {
  if (!previewActive_) return;
  try {
    preview_->StopCurrent();
  } catch (...) {
  }
  if (ScreenImg->pixmap().isNull()) return;
  ShowPicture();
}

void TfrmZnNConfig::PlayNeighbour(bool next) {
  QTableWidget* grid = ActiveTable();
  const TContsList* list = ActiveList();
  const int row = grid->currentRow();
  const int rows = list ? (ActiveGrid == 0 ? list->SelectedCount() : list->Count()) : 0;
  if (next ? row >= rows : row < 2) return;
  grid->setCurrentCell(next ? row + 1 : row - 1, 1);
  ShowThumbnailAndDescription();
  btnPlayClick();
}
