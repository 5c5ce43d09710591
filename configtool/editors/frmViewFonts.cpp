/*
 * Holds TfrmFontColor, a modal dialog that edits a TZnFont's name, size, styles and colour against
 * a live sample, and TfrmView's handlers for LBoxFontList. Rows 0 to 3 of that list map to
 * WaitPanel's header, second header, list and footer fonts, row 4 to AdvPanel's font, and rows 5
 * to 8 to four WaitPanel status colours. FontListClick shows the selected entry and enables only
 * the matching controls. BtnFontClick and BtnColorClick open a dialog and pass a confirmed result
 * to SetSelectedFont or SetSelectedColor, which store it, redraw the preview and show it again.
 */
#include "configtool/editors/frmViewManage.h"

// The screen editor's font and colour controls: the font list of the preview's
// fonts and status colours, and the font dialog that also picks the colour.

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ErrorBoundary.h"
#include "waitdisplay/ZnAdvPan.h"
#include "waitdisplay/ZnWaitPan.h"

namespace {

// Bold and italic are combined; neither gives the plain word. Underline and strike-out are not
// shown.
QString FontAttrText(const TZnFont& f) {
  QString attr;
  if (f.Bold && f.Italic)
    attr = QStringLiteral("굵게, 기울임꼴");
  else if (f.Bold)
    attr = QStringLiteral("굵게");
  else if (f.Italic)
    attr = QStringLiteral("기울임꼴");
  else
    attr = QStringLiteral("보통");
  return QLatin1Char('[') + attr + QLatin1Char(']');
}

void PaintSwatch(QLabel* label, const QColor& color) {
  // The colour is painted as a style sheet background with a gray border.
  label->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name()));
}

}  // namespace

// ---------------------------------------------------------------- font dialog

TfrmFontColor::TfrmFontColor(const TZnFont& font, QWidget* parent) : QDialog(parent), color_(font.Color) {
  setObjectName(QStringLiteral("frmFontColor"));
  setWindowTitle(QStringLiteral("글꼴"));
  cbName = new QFontComboBox(this);
  // Sets both the font and the edit text, so the returned name matches the given one even when no
  // installed font matches it.
  cbName->setCurrentFont(QFont(font.Name));
  cbName->setEditText(font.Name);
  spSize = new QSpinBox(this);
  // Sizes outside 4 to 200 are clamped by the spin box.
  spSize->setRange(4, 200);
  spSize->setValue(font.Size);
  chkBold = new QCheckBox(QStringLiteral("굵게"), this);
  chkBold->setChecked(font.Bold);
  chkItalic = new QCheckBox(QStringLiteral("기울임꼴"), this);
  chkItalic->setChecked(font.Italic);
  chkUnderline = new QCheckBox(QStringLiteral("밑줄"), this);
  chkUnderline->setChecked(font.Underline);
  chkStrikeOut = new QCheckBox(QStringLiteral("취소선"), this);
  chkStrikeOut->setChecked(font.StrikeOut);
  btnColor = new QPushButton(QStringLiteral("글자색(&C)"), this);
  labSample = new QLabel(QStringLiteral("가나다 AaBb"), this);
  labSample->setMinimumHeight(60);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* form = new QVBoxLayout(this);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(cbName, 1);
  row1->addWidget(spSize);
  form->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(chkBold), static_cast<QWidget*>(chkItalic),
                     static_cast<QWidget*>(chkUnderline), static_cast<QWidget*>(chkStrikeOut),
                     static_cast<QWidget*>(btnColor)})
    row2->addWidget(w);
  form->addLayout(row2);
  form->addWidget(labSample);
  form->addWidget(buttons);

  // Any change to a font control rebuilds the sample.
  const auto update = [this] { UpdateSample(); };
  connect(cbName, &QFontComboBox::currentFontChanged, this, update);
  connect(spSize, &QSpinBox::valueChanged, this, update);
  for (QCheckBox* c : {chkBold, chkItalic, chkUnderline, chkStrikeOut}) connect(c, &QCheckBox::toggled, this, update);
  connect(btnColor, &QPushButton::clicked, this, [this] {
    RunGuarded(QStringLiteral("TfrmFontColor.Color"), [this] {
      const QColor chosen = QColorDialog::getColor(ToQColor(color_), this);
      // A cancelled colour dialog returns an invalid colour, and color_ stays unchanged.
      if (chosen.isValid()) SetColor(FromQColor(chosen));
    });
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  UpdateSample();
}

// Rebuilt from the controls on each call; only the colour is kept in color_.
TZnFont TfrmFontColor::Font() const {
  TZnFont f;
  f.Name = cbName->currentText();
  f.Size = spSize->value();
  f.Color = color_;
  f.Bold = chkBold->isChecked();
  f.Italic = chkItalic->isChecked();
  f.Underline = chkUnderline->isChecked();
  f.StrikeOut = chkStrikeOut->isChecked();
  return f;
}

void TfrmFontColor::SetColor(TColor color) {
  color_ = color;
  UpdateSample();
}

void TfrmFontColor::UpdateSample() {
  const TZnFont f = Font();
  labSample->setFont(f.ToQFont());
  QPalette pal = labSample->palette();
  pal.setColor(QPalette::WindowText, ToQColor(f.Color));
  labSample->setPalette(pal);
}

bool TfrmFontColor::Choose(QWidget* parent, TZnFont& font) {
  TfrmFontColor dialog(font, parent);
  // On cancel the caller's font is left as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  font = dialog.Font();
  return true;
}

// ---------------------------------------------------------------- fonts and colours

void TfrmView::FontListClick() {
  using C = TZnWaitPanel::TColorKind;
  const int row = LBoxFontList->currentRow();
  const auto enableFont = [this](bool on) {
    for (QWidget* w : {static_cast<QWidget*>(BtnFont), static_cast<QWidget*>(LabFontName),
                       static_cast<QWidget*>(LabFontSize), static_cast<QWidget*>(LabFontAttr)})
      w->setEnabled(on);
  };
  const auto enableColor = [this](bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(BtnColor), static_cast<QWidget*>(PanColor), static_cast<QWidget*>(LabColor)})
      w->setEnabled(on);
  };
  const auto noFont = [this] {
    for (QLabel* l : {LabFontName, LabFontSize, LabFontAttr}) {
      l->setText(QStringLiteral("(없음)"));
      l->setStyleSheet(QString());
    }
  };
  // Font rows show the stored font, its colour only as label text. The colour controls are
  // disabled and the swatch gets the button colour.
  if (row >= 0 && row <= 4) {
    const TZnFont f = row == 0   ? WaitPanel->HeaderFont()
                      : row == 1 ? WaitPanel->Header2Font()
                      : row == 2 ? WaitPanel->ListFont()
                      : row == 3 ? WaitPanel->FooterFont()
                                 : AdvPanel->Font();
    LabFontName->setText(f.Name);
    LabFontName->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(f.Color).name()));
    LabFontSize->setText(QString::number(f.Size));
    LabFontAttr->setText(FontAttrText(f));
    enableFont(true);
    enableColor(false);
    PaintSwatch(PanColor, palette().color(QPalette::Button));
  } else if (row >= 5 && row <= 8) {
    // Status rows index kinds by row minus 5: row 7 is Examine.
    const C kinds[] = {C::Treatment, C::Emergency, C::Examine, C::Reservation};
    noFont();
    enableFont(false);
    PaintSwatch(PanColor, ToQColor(WaitPanel->StatusColor(kinds[row - 5])));
    enableColor(true);
  } else {
    noFont();
    enableFont(false);
    enableColor(false);
  }
}

void TfrmView::SetSelectedFont(const TZnFont& font) {
  switch (LBoxFontList->currentRow()) {
    case 0: WaitPanel->SetHeaderFont(font); break;
    case 1: WaitPanel->SetHeader2Font(font); break;
    case 2: WaitPanel->SetListFont(font); break;
    case 3: WaitPanel->SetFooterFont(font); break;
    case 4: AdvPanel->SetFont(font); break;
    // Rows without a font do not touch the preview.
    default: return;
  }
  RefreshPreview();
  // Re-run so the labels show the values just stored.
  FontListClick();
}

void TfrmView::SetSelectedColor(TColor color) {
  using C = TZnWaitPanel::TColorKind;
  const int row = LBoxFontList->currentRow();
  if (row < 5 || row > 8) return;
  const C kinds[] = {C::Treatment, C::Emergency, C::Examine, C::Reservation};
  WaitPanel->SetStatusColor(kinds[row - 5], color);
  RefreshPreview();
  FontListClick();
}

void TfrmView::BtnFontClick() {
  const int row = LBoxFontList->currentRow();
  if (row < 0 || row > 4) return;
  TZnFont f = row == 0   ? WaitPanel->HeaderFont()
              : row == 1 ? WaitPanel->Header2Font()
              : row == 2 ? WaitPanel->ListFont()
              : row == 3 ? WaitPanel->FooterFont()
                         : AdvPanel->Font();
  // The font is stored only when the dialog is accepted.
  if (TfrmFontColor::Choose(this, f)) SetSelectedFont(f);
}

void TfrmView::BtnColorClick() {
  using C = TZnWaitPanel::TColorKind;
  const int row = LBoxFontList->currentRow();
  if (row < 5 || row > 8) return;
  const C kinds[] = {C::Treatment, C::Emergency, C::Examine, C::Reservation};
  const QColor chosen = QColorDialog::getColor(ToQColor(WaitPanel->StatusColor(kinds[row - 5])), this);
  // A cancelled dialog returns an invalid colour, and nothing is stored.
  if (chosen.isValid()) SetSelectedColor(FromQColor(chosen));
}
