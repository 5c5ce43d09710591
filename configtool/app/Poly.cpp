/*
 * Builds and runs the modal panel-choice dialog. The constructor lays out a three-column read-only
 * grid and a button, then fills the grid from the data module's panel choices. The button and a
 * double-click both lead to ChooseCurrent, which writes the row's first column into the data
 * module's panel key and accepts. ChoosePanel hands TDmZnToolData::SelectPanel a callback that
 * opens this dialog.
 */
#include "configtool/app/Poly.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "configtool/data/ZnToolData.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBox.h"

TPloyForm::TPloyForm(TDmZnToolData& data, QWidget* parent) : QDialog(parent), data_(data) {
  setObjectName(QStringLiteral("PloyForm"));
  setWindowTitle(QStringLiteral("미르온 Media PC를 선택하세요"));
  setFixedSize(410, 278);
  lblCaption = new QLabel(QStringLiteral("■ 미르온 Media PC 선택"), this);
  lblCaption->setStyleSheet(QStringLiteral("font-weight: bold; border-bottom: 1px solid #0B5E66;"));
  grdPCList = new QTableWidget(0, 3, this);
  grdPCList->setObjectName(QStringLiteral("grdPCList"));
  grdPCList->setHorizontalHeaderLabels(
      {QStringLiteral("PC이름"), QStringLiteral("PC ADDRESS"), QStringLiteral("요양기관명")});
  grdPCList->setColumnWidth(0, 91);
  grdPCList->setColumnWidth(1, 145);
  grdPCList->setColumnWidth(2, 137);
  grdPCList->verticalHeader()->hide();
  grdPCList->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdPCList->setSelectionMode(QAbstractItemView::SingleSelection);
  grdPCList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BtnEnter = new QPushButton(QStringLiteral("선택"), this);
  BtnEnter->setObjectName(QStringLiteral("BtnEnter"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(lblCaption);
  layout->addWidget(grdPCList, 1);
  layout->addWidget(BtnEnter, 0, Qt::AlignRight);
  // Both triggers share ChooseCurrent, each wrapped in RunGuarded under its own handler name.
  connect(BtnEnter, &QPushButton::clicked, this,
          [this] { RunGuarded(QStringLiteral("BtnEnterClick"), [this] { ChooseCurrent(); }); });
  connect(grdPCList, &QTableWidget::cellDoubleClicked, this,
          [this] { RunGuarded(QStringLiteral("grdPCListDblClick"), [this] { ChooseCurrent(); }); });
  // Filled at construction so that the rows are there before the first show.
  FillGrid();
}


// Rows are cleared first, so a refill does not duplicate them. Selecting row 0 lets "선택" pick the
// first panel at once. With no choices no row is current, so ChooseCurrent returns without
// accepting.
void TPloyForm::FillGrid() {
  grdPCList->setRowCount(0);
  for (const TPanelChoice& choice : data_.GetPanelChoices()) {
    const int row = grdPCList->rowCount();
    grdPCList->insertRow(row);
    grdPCList->setItem(row, 0, new QTableWidgetItem(choice.PcId));
    grdPCList->setItem(row, 1, new QTableWidgetItem(choice.Address));
    grdPCList->setItem(row, 2, new QTableWidgetItem(choice.InstitutionNumber));
  }
  if (grdPCList->rowCount() > 0) grdPCList->selectRow(0);
}

void TPloyForm::ChooseCurrent() {
  const int row = grdPCList->currentRow();
  // currentRow is -1 when the grid is empty or nothing is current; the dialog then stays open.
  if (row < 0 || grdPCList->item(row, 0) == nullptr) return;
  data_.SetPanelKey(grdPCList->item(row, 0)->text());
  accept();
}

// The result is SelectPanel's; the callback only shows the dialog, which lives on the stack until
// exec returns.
bool ChoosePanel(TDmZnToolData& data, QWidget* parent) {
  return data.SelectPanel([parent](TDmZnToolData& d) {
    // An unattended run cannot answer the dialog: no panel is chosen.
    if (!IsInteractive()) return;
    TPloyForm form(d, parent);
    form.exec();
  });
}
