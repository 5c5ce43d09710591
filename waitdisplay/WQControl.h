#pragma once
// A borderless panel framed by a 3 x 3 grid of skin images. Its first child
// widget sits in the centre cell. The main window builds its screen areas
// from these frames.
#include <QImage>
#include <QRect>
#include <QWidget>

#include "platform/WinColor.h"

class TWQControl : public QWidget {
 public:
  // The button face colour of the class library's panels.
  static constexpr TColor DefaultColor = 0xF0F0F0;

  explicit TWQControl(QWidget* parent = nullptr);

  // Loads the image file (native or Windows form, looked up
  // case-insensitively) into cell (col, row), columns and rows 0 to 2; a
  // missing or unreadable file empties the cell. Then lays out the cells.
  void SetCellImage(int col, int row, const QString& fileName);
  const QImage& CellImage(int col, int row) const { return images_[col][row]; }
  QRect CellRect(int col, int row) const { return cells_[col][row]; }

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // Computes the cell rectangles from the images and the size, and puts the
  // first child widget into the centre cell (or over the whole panel while
  // the left column has no height).
  void LayoutCells();
  // The first child widget, or nullptr.
  QWidget* FirstChild() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage images_[3][3];  // [column][row]
  QRect cells_[3][3];    // [column][row]
  TColor color_ = DefaultColor;
};
