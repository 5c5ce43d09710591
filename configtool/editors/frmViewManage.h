#pragma once
// TfrmView ("화면관리"): the screen settings editor, a child form of the tool's
// work area. It copies the panel's display settings (TWQConfig) into its
// controls, shows a live preview made of the panel's own wait panel and
// advert ticker, and on OK writes every key for the panel in one transaction
// and tells the running panel to reload ("SCREEN REFRESH").
// The form is frmViewManage.cpp; its preview, its font and colour controls
// and its skin files are frmViewPreview.cpp, frmViewFonts.cpp and
// frmViewSkins.cpp; the sound tests play through ToolSoundTest.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/WinColor.h"
#include "platform/WinFont.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QFontComboBox;
class TDmZnToolData;
class TImageButton;
class TWQConfig;
class TZnAdvertisePanel;
class TZnWaitPanel;
class TToolSoundTest;
struct TWQSkin;

extern const char* const kScreenSavedMessage;  // "화면관리가 저장되었습니다."

// A small font dialog that also picks the font's colour (QFontDialog has no
// colour): face, size, styles and colour of one TZnFont.
class TfrmFontColor : public QDialog {
 public:
  explicit TfrmFontColor(const TZnFont& font, QWidget* parent = nullptr);
  TZnFont Font() const;
  void SetColor(TColor color);
  // Runs the dialog; true (with font changed) on OK.
  static bool Choose(QWidget* parent, TZnFont& font);

  QFontComboBox* cbName;
  QSpinBox* spSize;
  QCheckBox *chkBold, *chkItalic, *chkUnderline, *chkStrikeOut;
  QPushButton* btnColor;
  QLabel* labSample;

 private:
  void UpdateSample();
  TColor color_;
};

class TfrmView : public QWidget {
 public:
  // data: the tool's data module; notify sends a change notice (the main
  // window's SendChangeNotice), may be empty.
  TfrmView(TDmZnToolData& data, std::function<bool(const QString&)> notify, QWidget* parent = nullptr);
  ~TfrmView() override;

  // Keeps the settings object and fills the controls from it.
  void SetConfig(TWQConfig* config);
  TWQConfig* Config() const { return config_; }

  // OK: copies the controls into the settings, writes them (one transaction),
  // sends "SCREEN REFRESH" and shows the success message; after an error
  // nothing is written and neither follows. True when saved.
  bool BtnOKClick();
  // Rebuilds the preview from the controls (not while loading).
  void RefreshPreview();

  // The font list's selected entry receives a font (entries 0 to 4) or a
  // colour (entries 5 to 8), as the font and colour dialogs give them.
  void SetSelectedFont(const TZnFont& font);
  void SetSelectedColor(TColor color);
  // Skin files: loading applies the file's fonts and colours to the preview
  // (missing keys keep the preview's values); saving writes the preview's.
  void LoadSkin(const QString& fileName);
  bool SaveSkin(const QString& fileName);
  static QString SkinFolder();

  // Sets the call popup size being edited.
  void SetAlertSize(int width, int height);
  int AlertWidth() const { return alertWidth_; }
  int AlertHeight() const { return alertHeight_; }

  // The play list of the voice test for the phrase selected in cbType.
  QStringList VoiceTestPlayList() const;
  // The sample name the voice test and the popup show.
  static QString SampleName();

  // Controls.
  QListWidget *LBoxList, *LBoxSelect;
  QPushButton *BtnAddJin, *BtnRemoveJin;
  QComboBox *CBoxWaitColCount, *CBoxWaitRowCount, *CBoxToggleInterval;
  QCheckBox *ChkWaitHeader, *ChkWaitFooter, *ChkWaitOrder, *ChkWaitType, *ChkWaitTime, *ChkWaitPatient,
      *ChkWaitScroll, *ChkWaitToggled, *ChkWaitHideName, *ChkWaitLocLeft, *ChkWaitHeader2;
  QSlider* TBarWaitScrollSpeed;
  QComboBox *cbSubHeader, *cbWaitHeader2;
  QLineEdit* EditWaitHeader2;
  QSlider* TBarAlertTime;
  QLineEdit *EditAlertSize, *EditAlertSound;
  QPushButton *BtnAlertSize, *BtnSoundFile, *BtnPlaySound;
  QCheckBox* ChkVoiceAlert;
  QComboBox *cbPCVoice, *cbType;
  QPushButton* BtnPlayVoice;
  QSlider* TBarAdvSpeed;
  QPlainTextEdit* MemoAdvText;
  QLineEdit* EditAdvImage;
  QPushButton* BtnAdvImageFileOpen;
  QSlider *FCallVolume, *FBkModeVolume, *TFlashVolume;
  QLineEdit* EditShareDir;
  QPushButton* BtnShareDir;
  QListWidget* LBoxFontList;
  QLabel *LabFontName, *LabFontSize, *LabFontAttr, *LabColor;
  QPushButton *BtnFont, *BtnColor;
  QLabel* PanColor;
  QPushButton *BtnLoadSkin, *BtnSaveSkin;
  TImageButton* btnOk;
  QGroupBox* GroupSkin;
  TZnWaitPanel* WaitPanel;
  TZnAdvertisePanel* AdvPanel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void AssignPictures();
  void PlacePreview();
  void ControlsToConfig(TWQConfig& config) const;
  void FontsToPreview(const TWQConfig& config);
  void PreviewToFonts(TWQConfig& config) const;
  TWQSkin SkinFromPreview() const;
  void SkinToPreview(const TWQSkin& skin);
  void LoadAdvBackground(const QString& fileName);
  // The ticker text: the memo's lines joined, each followed by one blank.
  QString AdvertText() const;
  QString ShareFolder() const;

  void AddRoom();
  void RemoveRoom();
  void ChkWaitToggledClick();
  void ChkVoiceAlertClick();
  void SubHeaderChanged();
  void WaitHeader2Changed();
  void PCVoiceChanged();
  void TypeChanged();
  void FontListClick();
  void BtnFontClick();
  void BtnColorClick();
  void BtnSoundFileClick();
  void BtnAdvImageFileOpenClick();
  void BtnShareDirClick();
  void BtnPlaySoundClick();
  void BtnPlayVoiceClick();
  void BtnAlertSizeClick();
  void BtnLoadSkinClick();
  void BtnSaveSkinClick();

  TDmZnToolData& data_;
  std::function<bool(const QString&)> notify_;
  TWQConfig* config_ = nullptr;
  int alertWidth_ = 546, alertHeight_ = 114;
  int subHeaderRoom_ = -1;
  QStringList subHeaderTexts_;  // the lines being edited, one per treatment room
  QStringList previewSubHeader_;  // the lines the preview shows
  bool loading_ = false;
  bool shown_ = false;
  TToolSoundTest* sound_;
};
