#pragma once
// The wait panel: one room window per treatment room, laid out as a grid or
// stacked and shown one at a time ("toggled"); it passes its display settings
// to every room window, scrolls overlong lists and triggers the reloads.
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/WinColor.h"
#include "platform/WinFont.h"

class TDmZnData;
class TZnWaitItem;

class TZnWaitPanel : public QWidget {
 public:
  explicit TZnWaitPanel(TDmZnData* data, QWidget* parent = nullptr);
  ~TZnWaitPanel() override;

  void AddRoom(const QString& roomId);
  void ClearRooms();
  // Every room window reloads its patients (with ShowHeld).
  void RefreshPatients();
  // With Toggled: brings room Index to the front; an index out of range
  // advances to the next room.
  void ShowRoom(int index);
  void Arrange();

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  bool Toggled() const { return toggled_; }
  void SetColCount(int value);
  void SetRowCount(int value);
  void SetToggled(bool value);

  const TZnFont& ListFont() const { return listFont_; }
  const TZnFont& HeaderFont() const { return headerFont_; }
  const TZnFont& FooterFont() const { return footerFont_; }
  const TZnFont& Header2Font() const { return header2Font_; }
  void SetListFont(const TZnFont& font);
  void SetHeaderFont(const TZnFont& font);
  void SetFooterFont(const TZnFont& font);
  void SetHeader2Font(const TZnFont& font);

  // The list is not copied: it must outlive the panel's use of it.
  void SetSubHeaderText(const QStringList* lines);

  enum class TColorKind { Treatment, Examine, Emergency, Reservation, Hold };
  TColor StatusColor(TColorKind kind) const;
  void SetStatusColor(TColorKind kind, TColor color);

  enum class TFlag { HeaderVisible, FooterVisible, Header2Visible, DisplayPatient, DisplayOrder, DisplayType,
                     DisplayTime, DisplayFullName };
  bool Flag(TFlag flag) const;
  void SetFlag(TFlag flag, bool value);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  bool ScrollPatient() const { return scrollTimer_.isActive(); }
  void SetScrollPatient(bool on);
  // 1 (slowest) to 5; other values are ignored.
  int ScrollPatientSpeed() const;
  void SetScrollPatientSpeed(int speed);

  bool ShowHeld = false;
  int CurrentRoom() const { return currentRoom_; }
  const std::vector<TZnWaitItem*>& WaitItemList() const { return items_; }
  int ScrollInterval() const { return scrollTimer_.interval(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyTo(TZnWaitItem& item) const;
  void ApplyToAll();

  TDmZnData* data_;
  std::vector<TZnWaitItem*> items_;  // owned as children
  int colCount_ = 1, rowCount_ = 1;
  bool toggled_ = false;
  int currentRoom_ = 0;
  TColor color_ = clSilver;
  TZnFont listFont_, headerFont_, footerFont_, header2Font_;
  QStringList emptySubHeader_;
  const QStringList* subHeaderText_ = &emptySubHeader_;
  TColor treatmentColor_ = clGreen, examineColor_ = clMaroon, emergencyColor_ = clRed, reservationColor_ = clBlue,
         holdColor_ = clBlack;
  bool headerVisible_ = true, footerVisible_ = true, header2Visible_ = true, displayPatient_ = true,
       displayOrder_ = true, displayType_ = true, displayTime_ = true, displayFullName_ = true;
  QTimer scrollTimer_;
};
