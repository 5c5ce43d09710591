#pragma once
// TPloyForm: the panel-choice dialog (410 x 278, "미르온 Media PC를 선택하세요").
// One grid row per panel of the clinic ("ZNPANEL IP%" rows, database order):
// its PCID, the PC's address and the institution number. Double-clicking a
// row or "선택" sets the data module's panel key to the row's PCID and
// closes; Esc closes without a choice.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class TDmZnToolData;

class TPloyForm : public QDialog {
 public:
  explicit TPloyForm(TDmZnToolData& data, QWidget* parent = nullptr);

  QLabel* lblCaption;
  QTableWidget* grdPCList;
  QPushButton* BtnEnter;
  // Chooses the current row (the button and double-click).
  void ChooseCurrent();

 private:
  void FillGrid();
  TDmZnToolData& data_;
};

// Chooses the panel: with fewer than two panels the key is the value of
// "ZNPANEL IP0" (no dialog); otherwise the dialog, modally. True when a panel
// key is set.
bool ChoosePanel(TDmZnToolData& data, QWidget* parent = nullptr);
