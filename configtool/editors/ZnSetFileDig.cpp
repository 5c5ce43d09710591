/*
 * Runs the schedule editor's media file chooser and keeps its last folder. Execute first clears
 * the result, then asks a process-wide chooser function when one is set; otherwise it opens a Qt
 * open dialog and keeps only the first file picked. QtFilter rewrites the stored pipe-separated
 * filter into the form that dialog takes. Two free functions read and write the remembered folder
 * in the registry.
 */
#include "configtool/editors/ZnSetFileDig.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include "media/ZnFilePlayer.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

const char* const TZnSetFileDig::Title = "동영상 파일 선택";
const char* const TZnSetFileDig::Filter =
    "미디어 파일(모든 유형)|*.mpeg; *.mpg; *.avi; *.wmv; *.asf; *.wma; *.bmp; *.jpg; *.gif; *.swf; *.mp4; *.m4v; "
    "*.mkv; *.mov; *.webm; *.png; *.jpeg|동영상 "
    "파일(MPEG)|*.mpeg; *.mpg|비디오 파일(AVI)|*.avi; *.wmv|윈도우 미디어|*.asf; *.wma; *.wmv|플래시 "
    "파일|*.swf|이미지 파일|*.bmp; *.jpg; *.gif|";

namespace {
const QString kKovaKey = QStringLiteral("SOFTWARE\\Norvel\\KOVA");
const QString kSchFileDir = QStringLiteral("SchFileDir");
// A function-local static, so the chooser exists on first use; every TZnSetFileDig in the process
// shares it.
std::function<QString(const QString&)>& Chooser() {
  static std::function<QString(const QString&)> chooser;
  return chooser;
}
}  // namespace

void TZnSetFileDig::SetChooser(std::function<QString(const QString&)> chooser) { Chooser() = std::move(chooser); }

QString TZnSetFileDig::QtFilter() {
  // "name|patterns|name|patterns|" -> "name (p1 p2);;name (p1 p2)"
  const QStringList parts = QString::fromUtf8(Filter).split(QLatin1Char('|'));
  QStringList filters;
  // Parts come in name and pattern pairs, and the trailing '|' leaves an empty last part that the
  // i + 1 bound skips. For example, "a|*.x; *.y|" splits into a, "*.x; *.y" and an empty part, and
  // gives "a (*.x *.y)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) continue;
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QString()).replace(QStringLiteral("  "), QStringLiteral(" "));
    filters << parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

bool TZnSetFileDig::Execute() {
  // Cleared first, so an empty name after any return means nothing was chosen.
  fileName_.clear();
  if (Chooser()) {
    fileName_ = Chooser()(initialDir_);
    return true;
  }
  if (!IsInteractive()) return true;  // nobody to choose: nothing chosen
  const QStringList files = QFileDialog::getOpenFileNames(nullptr, QString::fromUtf8(Title), initialDir_, QtFilter(),
                                                          nullptr, QFileDialog::DontUseNativeDialog);
  if (!files.isEmpty()) fileName_ = files.first();
  return true;
}

// The files the panel shows as still pictures (for their picture time).
bool TZnSetFileDig::IsImageFile(const QString& file) { return TZnFilePlayer::IsPictureFile(file); }

QString ReadSchFileDirectory() { return Registry::ReadString(kKovaKey, kSchFileDir); }

bool WriteSchFileDirectory(const QString& folder) { return Registry::WriteString(kKovaKey, kSchFileDir, folder); }
