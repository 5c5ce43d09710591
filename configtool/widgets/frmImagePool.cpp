#include "configtool/widgets/frmImagePool.h"

#include <QFileInfo>
#include <memory>
#include <stdexcept>

// The resource of the generated pictures lives in this static library; it
// must be registered by name before first use.
static void InitToolPictures() { Q_INIT_RESOURCE(toolpictures); }

namespace {
std::unique_ptr<TImagePool>& Pool() {
  static std::unique_ptr<TImagePool> pool;
  return pool;
}
QString PathOf(const QString& name) { return QStringLiteral(":/tool/") + name + QStringLiteral(".png"); }
}  // namespace

TImagePool::TImagePool() { InitToolPictures(); }

TImagePool& TImagePool::Instance() {
  if (!Pool()) Pool().reset(new TImagePool());
  return *Pool();
}

void TImagePool::Free() { Pool().reset(); }

bool TImagePool::Has(const QString& name) const { return QFileInfo::exists(PathOf(name)); }

QPixmap TImagePool::Picture(const QString& name) const {
  QPixmap pixmap(PathOf(name));
  if (pixmap.isNull()) throw std::runtime_error("no picture named " + name.toStdString());
  return pixmap;
}
