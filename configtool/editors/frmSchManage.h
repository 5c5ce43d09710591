#pragma once
// TfrmSch: the broadcast schedule editor, a child form of the tool's work
// area. It lists the panel's schedules (WQSCHMAIN), edits the slots of one
// (WQSCHSUB: content channel, file and TV slots with minutes and seconds),
// marks one "On Air" and saves slots and the on-air flag in one transaction,
// after which the running panel is told to reload ("SCHEDULE REFRESH").
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TDmZnToolData;
class TImageButton;
class TSchManager;
class TWQConfig;
class TZnConfig;
struct TZnSchedule;

extern const char* const kSchNewEntry;           // "새로만들기"
extern const char* const kSchSavedMessage;       // "저장되었습니다"
extern const char* const kSchNameTakenMessage;   // "입력하신 스케쥴 명이 이미 존재 합니다. 다시 입력 하십시오."
extern const char* const kSchNoChannelMessage;   // "채널을 선택하여 주세요."
extern const char* const kSchNoTimeMessage;      // "상영시간을 입력해 주세요."
extern const char* const kSchDeleteQuestion;     // "현재 스케쥴을 삭제하시겠습니까?"
extern const char* const kSchLeaveQuestion;      // asked before unsaved slot edits are dropped

// The process-wide schedule list (null while no editor exists).
TSchManager* SchManager();

class TfrmSch : public QWidget {
 public:
  // notify sends a change notice (the main window's SendChangeNotice), may
  // be empty.
  TfrmSch(TDmZnToolData& data, std::function<bool(const QString&)> notify, QWidget* parent = nullptr);
  ~TfrmSch() override;

  // Keeps both settings objects (not owned) without loading.
  void SetSettings(TZnConfig* device, TWQConfig* display) {
    device_ = device;
    display_ = display;
  }
  // Clears the chosen file, keeps both settings objects (not owned) and loads.
  void Open(TZnConfig* device, TWQConfig* display);
  void Load();

  // The handlers.
  void SchComboChange();
  void ckMainSchUseClick();
  void btnNewBroadSetClick();
  // True when the slots and the on-air flag were stored.
  bool btnSaveBroadSetClick();
  void btnDelBroadSetClick();
  void btnSch1Click();
  void BtnSch2Click();
  void BtnSch3Click();
  void btnFileOpenClick();
  void ChalComboChange();
  void btnBroadUpClick();
  void btnBroadDownClick();
  void btnDelBroadClick();
  void RefreshRunTime();
  // Asks before unsaved slot edits are dropped: true to go on.
  bool ConfirmLeave();
  bool Modified() const { return modified_; }

  // A slot row: mode name, item name, time text (a TV row's channel is its
  // item name's number).
  void AddRow(const QString& mode, const QString& item, int minutes, int seconds);
  // A row for the slot; the row keeps the slot, which a save writes back as
  // it is.
  void AddSlotRow(const TZnSchedule& slot);
  static TZnSchedule SlotOf(const QTreeWidgetItem& row);
  // The TV channels of the panel's device settings, as the panel reads them.
  QStringList PanelTVChannels();
  QString LastFolder() const { return lastFolder_; }
  QString ChosenFile() const { return chosenFile_; }

  // Controls.
  QComboBox* SchCombo;
  QCheckBox* ckMainSchUse;
  TImageButton *btnNewBroadSet, *btnSaveBroadSet, *btnDelBroadSet;
  QTreeWidget* LViewSch;
  TImageButton *btnBroadUp, *btnBroadDown, *btnDelBroad;
  QMenu* pmBroadLst;
  QComboBox* ChalCombo;
  QLineEdit *edChalMin, *edChalSec;
  TImageButton* btnSch1;
  QLineEdit* EdSelectFile;
  TImageButton* btnFileOpen;
  QLineEdit *edFileMin, *edFileSec;
  TImageButton* BtnSch2;
  QComboBox* TVCombo;
  QLineEdit *edTVMin, *edTVSec;
  TImageButton* BtnSch3;
  QLabel *lblTotRunTime, *lblRunTime;
  // Captions of the three add rows and the units of their time boxes.
  QLabel *lblChalRow, *lblFileRow, *lblTVRow;
  QLabel *lblChalMin, *lblChalSec, *lblFileMin, *lblFileSec, *lblTVMin, *lblTVSec;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateControls();
  void ReloadSchedules();
  void ClearTimeEdits();
  // The display settings' share folder (or, without them, the registered
  // one or the program's folder), Windows form with a trailing backslash.
  QString ShareFolder() const;
  // Writes a new schedule's row: its id, or 0 after exactly one message
  // (the name is in use, or the row could not be written).
  int AddNewSchedule(const QString& name);
  // The selected schedule's plain name (from the fourth character, trimmed).
  QString SelectedName() const;
  // Takes the time edits: false (with the message) when both are empty.
  bool ReadTime(QLineEdit* min, QLineEdit* sec, int& minutes, int& seconds);
  // Writes the slot list as the named schedule's slots and its on-air flag in
  // one transaction; false (one message shown) when nothing was written.
  // The slots (and a new schedule's row) and the on-air flag in one
  // transaction; false, with one message, when anything failed.
  bool StoreSlots(const QString& name, bool onAir, bool isNew);
  void MoveRow(int from, int to);

  TDmZnToolData& data_;
  std::function<bool(const QString&)> notify_;
  TZnConfig* device_ = nullptr;
  TWQConfig* display_ = nullptr;
  QString lastFolder_;
  QString chosenFile_;
  bool eventsEnabled_ = true;
  bool modified_ = false;  // slots or the on-air flag changed since the last load or save
  QPixmap back_;
};

// The minutes and seconds of a time text ("1분 40초"); 0 and 0 without "분".
void ParseSlotTime(const QString& text, int& minutes, int& seconds);
QString SlotTimeText(int minutes, int seconds);
