/*
 * Reads and writes skin files that hold the preview's fonts and colours. SkinFromPreview and
 * SkinToPreview copy between the preview panels and a TWQSkin. LoadSkin starts from the preview's
 * current values, lets the file overwrite them, stores the result in the settings' Skin and
 * applies it. SaveSkin stores the preview's values and writes them. Both file dialogs open in the
 * "skin" folder under the share directory.
 */
#include "configtool/editors/frmViewManage.h"

// The screen editor's skin files: the preview's fonts and colours read from
// and written to ".skn" files in the share folder's "skin" folder.

#include <QFileDialog>
#include <QFileInfo>

#include "clinicdb/TextHelpers.h"
#include "configtool/data/WQConfigSave.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "waitdisplay/WQConfig.h"
#include "waitdisplay/WQSkin.h"
#include "waitdisplay/ZnAdvPan.h"
#include "waitdisplay/ZnWaitPan.h"

TWQSkin TfrmView::SkinFromPreview() const {
  using C = TZnWaitPanel::TColorKind;
  TWQSkin skin;
  skin.RoomNameFont = WaitPanel->HeaderFont();
  skin.ListFont = WaitPanel->ListFont();
  skin.CountFont = WaitPanel->FooterFont();
  skin.AdvertFont = AdvPanel->Font();
  skin.TreatmentColor = WaitPanel->StatusColor(C::Treatment);
  skin.EmergencyColor = WaitPanel->StatusColor(C::Emergency);
  skin.ExamineColor = WaitPanel->StatusColor(C::Examine);
  skin.ReservationColor = WaitPanel->StatusColor(C::Reservation);
  return skin;
}

void TfrmView::SkinToPreview(const TWQSkin& skin) {
  using C = TZnWaitPanel::TColorKind;
  WaitPanel->SetHeaderFont(skin.RoomNameFont);
  WaitPanel->SetListFont(skin.ListFont);
  WaitPanel->SetFooterFont(skin.CountFont);
  AdvPanel->SetFont(skin.AdvertFont);
  WaitPanel->SetStatusColor(C::Treatment, skin.TreatmentColor);
  WaitPanel->SetStatusColor(C::Emergency, skin.EmergencyColor);
  WaitPanel->SetStatusColor(C::Examine, skin.ExamineColor);
  WaitPanel->SetStatusColor(C::Reservation, skin.ReservationColor);
  // After the panels take the skin, the preview is rebuilt and FontListClick runs again for the
  // font list's selected entry.
  RefreshPreview();
  FontListClick();
}

void TfrmView::LoadSkin(const QString& fileName) {
  // Starting from the preview's values gives LoadSkinFile a full skin to overwrite, so anything
  // the file lacks keeps its current value.
  TWQSkin skin = SkinFromPreview();
  LoadSkinFile(fileName, skin);
  if (config_) config_->Skin = skin;
  SkinToPreview(skin);
}

bool TfrmView::SaveSkin(const QString& fileName) {
  const TWQSkin skin = SkinFromPreview();
  // The settings keep this skin even when writing the file then fails.
  if (config_) config_->Skin = skin;
  return SaveSkinFile(fileName, skin);
}

QString TfrmView::SkinFolder() {
  // The share directory is read as a Windows path, given a trailing backslash and "skin", then
  // converted and resolved for this platform.
  return Paths::Resolve(Paths::FromWindows(WithTrailingBackslash(ReadShareDirectory()) + QStringLiteral("skin")));
}

void TfrmView::BtnLoadSkinClick() {
  const QString chosen =
      QFileDialog::getOpenFileName(this, QString(), SkinFolder(), QStringLiteral("지엔패널 스킨 (*.skn)"));
  if (!chosen.isEmpty()) LoadSkin(chosen);
}

void TfrmView::BtnSaveSkinClick() {
  QString chosen =
      QFileDialog::getSaveFileName(this, QString(), SkinFolder(), QStringLiteral("지엔패널 스킨 (*.skn)"));
  if (chosen.isEmpty()) return;
  // A name typed without an extension gets ".skn": "dark" becomes "dark.skn", while "dark.txt"
  // keeps its own extension.
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".skn");
  if (!SaveSkin(chosen)) ShowMessageBox(QStringLiteral("스킨 파일을 저장하지 못했습니다: ") + chosen, TMsgIcon::Error);
}
