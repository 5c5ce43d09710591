/*
 * Builds the screen editor's live preview from its controls. RefreshPreview refills the wait
 * panel's rooms, layout flags and sub-header lines, and the ticker's text, speed and picture.
 * FontsToPreview and PreviewToFonts move the five fonts and four status colours between a
 * TWQConfig and the two preview panels. The panels therefore hold the fonts and colours being
 * edited, and PreviewToFonts reads them back from the panels, not from any control.
 */
#include "configtool/editors/frmViewManage.h"

// The screen editor's preview: the panel's own wait panel and advert ticker,
// rebuilt from the controls, and the fonts and colours it holds.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>

#include "waitdisplay/WQConfig.h"
#include "waitdisplay/ZnAdvPan.h"
#include "waitdisplay/ZnWaitPan.h"

void TfrmView::RefreshPreview() {
  // loading_ stops a rebuild for every control while they are filled one by one. Without a
  // settings object there are no rooms to show.
  if (loading_ || !config_) return;
  using F = TZnWaitPanel::TFlag;
  TZnWaitPanel& w = *WaitPanel;
  w.ClearRooms();
  // With no rooms in the settings, two sample rooms fill the preview so the layout can still be
  // seen.
  if (config_->WaitRooms.isEmpty()) {
    w.AddRoom(QStringLiteral("진료실1"));
    w.AddRoom(QStringLiteral("진료실2"));
  } else {
    for (const QString& room : config_->WaitRooms) w.AddRoom(room);
  }
  // The combo indices are zero-based counts: index 0 means one column, index 2 means three.
  w.SetColCount(CBoxWaitColCount->currentIndex() + 1);
  w.SetRowCount(CBoxWaitRowCount->currentIndex() + 1);
  w.SetFlag(F::HeaderVisible, ChkWaitHeader->isChecked());
  w.SetFlag(F::Header2Visible, ChkWaitHeader2->isChecked());
  // The preview shows the stored sub-header lines with the entry under edit replaced by the edit
  // box's current text, so typing shows before it is stored. The copy is a member because the
  // panel is given its address.
  previewSubHeader_ = subHeaderTexts_;
  if (cbSubHeader->currentIndex() >= 0 && cbSubHeader->currentIndex() < previewSubHeader_.size())
    previewSubHeader_[cbSubHeader->currentIndex()] = EditWaitHeader2->text();
  w.SetSubHeaderText(&previewSubHeader_);
  w.SetFlag(F::FooterVisible, ChkWaitFooter->isChecked());
  w.SetFlag(F::DisplayOrder, ChkWaitOrder->isChecked());
  w.SetFlag(F::DisplayType, ChkWaitType->isChecked());
  w.SetFlag(F::DisplayTime, ChkWaitTime->isChecked());
  w.SetFlag(F::DisplayPatient, ChkWaitPatient->isChecked());
  w.SetScrollPatient(ChkWaitScroll->isChecked());
  w.SetScrollPatientSpeed(TBarWaitScrollSpeed->value());
  w.SetToggled(ChkWaitToggled->isChecked());
  // The check box hides names while the flag shows full names, hence the negation.
  w.SetFlag(F::DisplayFullName, !ChkWaitHideName->isChecked());
  w.ShowHeld = config_->ShowHeld;
  w.ShowRoom(0);
  w.Arrange();
  w.RefreshPatients();
  w.update();

  AdvPanel->SetCaption(AdvertText());
  AdvPanel->SetScrollValue(TBarAdvSpeed->value());
  AdvPanel->SetEnabled(true);
  // The picture chosen in the editor, saved or not.
  LoadAdvBackground(EditAdvImage->text());
}

void TfrmView::FontsToPreview(const TWQConfig& c) {
  using C = TZnWaitPanel::TColorKind;
  WaitPanel->SetHeaderFont(c.HeaderFont);
  WaitPanel->SetHeader2Font(c.Header2Font);
  WaitPanel->SetListFont(c.ListFont);
  WaitPanel->SetFooterFont(c.FooterFont);
  AdvPanel->SetFont(c.AdvFont);
  WaitPanel->SetStatusColor(C::Treatment, c.TreatmentColor);
  WaitPanel->SetStatusColor(C::Emergency, c.EmergencyColor);
  WaitPanel->SetStatusColor(C::Examine, c.ExamineColor);
  WaitPanel->SetStatusColor(C::Reservation, c.ReservationColor);
}

void TfrmView::PreviewToFonts(TWQConfig& c) const {
  using C = TZnWaitPanel::TColorKind;
  c.HeaderFont = WaitPanel->HeaderFont();
  c.Header2Font = WaitPanel->Header2Font();
  c.ListFont = WaitPanel->ListFont();
  c.FooterFont = WaitPanel->FooterFont();
  c.AdvFont = AdvPanel->Font();
  c.TreatmentColor = WaitPanel->StatusColor(C::Treatment);
  c.EmergencyColor = WaitPanel->StatusColor(C::Emergency);
  c.ExamineColor = WaitPanel->StatusColor(C::Examine);
  c.ReservationColor = WaitPanel->StatusColor(C::Reservation);
}

QString TfrmView::AdvertText() const {
  const QString all = MemoAdvText->toPlainText();
  if (all.isEmpty()) return QString();
  QString text;
  // Every line, empty ones included, is followed by a space: lines "A" and "B" give "A B ". The
  // empty check above keeps an empty memo from becoming a single space.
  for (const QString& line : all.split(QLatin1Char('\n'))) text += line + QLatin1Char(' ');
  return text;
}
