/*
 * Loads numbered skin pictures from one folder through a cache shared by every panel, and paints a
 * panel as a colour fill with its background picture on top. SetJPEGImage takes a picture from
 * that cache as the background and repaints. AddButton makes a child button whose click and normal
 * pictures come from the same cache and whose click runs the given handler. The folder is read at
 * every lookup, so a changed folder applies to the next picture asked for.
 */
#include "mediacontrol/ZnImagePanel.h"

#include <QHash>
#include <QPainter>
#include <QSet>

#include "mediacontrol/ZnImageButton.h"
#include "platform/Folders.h"

namespace {

// One folder for the whole program, kept in a function-local static. Empty means the default
// skin/media folder beside the executable.
QString& SkinFolder() {
  static QString folder;
  return folder;
}

}  // namespace

TZnImagePanel::TZnImagePanel(QWidget* parent) : QWidget(parent) {}

void TZnImagePanel::SetSkinFolder(const QString& folder) { SkinFolder() = folder; }

// With no folder set, id 7 becomes <executable folder>/skin/media/7.jpg. The full path is the
// cache key.
QPixmap TZnImagePanel::SkinImage(int id) {
  static QHash<QString, QPixmap> cache;
  static QSet<QString> reported;
  const QString folder = SkinFolder().isEmpty() ? Folders::Executable() + QStringLiteral("/skin/media") : SkinFolder();
  const QString file = QStringLiteral("%1/%2.jpg").arg(folder).arg(id);
  if (const auto it = cache.constFind(file); it != cache.constEnd()) return *it;
  QPixmap picture(file);
  if (picture.isNull() && !reported.contains(file)) {
    reported.insert(file);
    qWarning("skin: missing picture %s", qPrintable(file));
  }
  // A missing file is cached as a null picture too, so each path is read from disk once and warned
  // about once; a file that appears later is not picked up.
  cache.insert(file, picture);
  return picture;
}

QPixmap TZnImagePanel::SetJPEGImage(int id) {
  BackgroundImage = SkinImage(id);
  update();
  return BackgroundImage;
}

TZnImageButton* TZnImagePanel::AddButton(int left, int top, const QString& hint, const QString& caption,
                                         std::function<void()> onClick, bool drawCaption, int clickImageId,
                                         int normalImageId, int height, int width) {
  // Owned through Qt's parent. Height comes before width in the parameters, but setGeometry takes
  // width first.
  auto* button = new TZnImageButton(this);
  button->setGeometry(left, top, width, height);
  button->setToolTip(hint);
  button->setText(caption);
  button->SetDrawCaption(drawCaption);
  button->ClickImage = SkinImage(clickImageId);
  button->NormalImage = SkinImage(normalImageId);
  // An empty handler leaves the click unconnected.
  if (onClick) connect(button, &QAbstractButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
  return button;
}

void TZnImagePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Color);
  // Drawn at its own size from the top-left, not scaled; the fill colour shows wherever the
  // picture does not reach.
  if (!BackgroundImage.isNull()) painter.drawPixmap(0, 0, BackgroundImage);
}
