#pragma once
// TImagePool: the tool's button and background pictures by name (drawn at
// build time into the program's resources as ":/tool/<name>.png"). One pool
// per process: created by the first one who needs it, freed when the main
// window closes.
#include <QPixmap>
#include <QString>

class TImagePool {
 public:
  // The pool, created on first use.
  static TImagePool& Instance();
  static void Free();

  // The named picture; throws std::runtime_error when the pool has none of
  // that name.
  QPixmap Picture(const QString& name) const;
  bool Has(const QString& name) const;

 private:
  TImagePool();
};
