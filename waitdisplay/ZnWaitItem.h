#pragma once
// One treatment room inside the wait panel: a header with the room's name
// (and a second line about the room), the waiting patients one row each
// (order mark, status mark, reception time, name in the status's colour) and
// a footer with their number. An overlong list scrolls upward endlessly.
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>

#include "clinicdb/ZnWaitPatient.h"
#include "platform/WinColor.h"
#include "platform/WinFont.h"

class TDmZnData;

class TZnWaitItem : public QWidget {
 public:
  // data may be null (a room window used alone shows no patients).
  TZnWaitItem(TDmZnData* data, QWidget* parent = nullptr);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // Settings; the wait panel writes them right after creation.
  TColor Color = clSilver;
  TZnFont ListFont, HeaderFont, FooterFont, Header2Font;
  // One line per treatment room; the wait panel passes a list it does not own.
  const QStringList* SubHeaderText = &ownSubHeaderText_;
  TColor TreatmentColor = clSilver, ExamineColor = clSilver, EmergencyColor = clSilver,
         ReservationColor = clSilver, HoldColor = clSilver;
  bool HeaderVisible = true, FooterVisible = true, Header2Visible = true, DisplayOrder = true, DisplayType = true,
       DisplayTime = true, DisplayPatient = true, DisplayFullName = true;

  const TZnWaitPatientList& Patients() const { return patients_; }
  // Reads the room's list again; repaints only when names or statuses changed.
  // With the sub header shown, the room's position in the clinic's PC list
  // (which picks its sub header line) is found here too, from pcList when
  // given, so that painting never runs a statement.
  void Reload(bool includeHeld, const QStringList* pcList = nullptr);
  // One step of the endless scroll (the panel's scroll timer); the list is
  // repainted in the same pass of the event loop.
  void ScrollStep();
  // Recomputes the rectangles from the fonts, flags and size.
  void Layout();

  // Measures derived from the fonts and mark pictures.
  int RowHeight() const;
  int TextOffset() const;
  int OrderWidth() const;
  int StatusWidth() const;
  int TimeWidth() const;

  QRect HeaderRect() const { return headerRect_; }
  QRect ListRect() const { return listRect_; }
  QRect FooterRect() const { return footerRect_; }
  int ContentHeight() const { return contentHeight_; }
  int ScrollOffset() const { return scrollOffset_; }
  // How often the list has been painted (for checks that nothing repaints).
  int ListPaints() const { return listPaints_; }
  const QString& SkinFolder() const { return skinFolder_; }

  // The name with its last two CP949 bytes replaced by "＊".
  static QString MaskedName(const QString& name);
  // "오전"/"오후" and hh:mm of a reception time of day.
  static QPair<QString, QString> TimeLines(int hour, int minute);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum Picture { picHeader, picFooter, picOrder, picTreatment, picEmergency, picExamination, picReservation, picHold, PictureCount };
  void LoadSkin();
  void RecomputeContent();
  void PaintList(QPainter& window);
  void PaintRow(QPainter& p, const QRect& row, const QRect& clip, const TZnWaitPatient& patient, int number);
  void DrawFrame(QPainter& p, const QRect& rect, const QImage& picture) const;
  void PaintHeader(QPainter& p);
  void PaintFooter(QPainter& p);
  // Where the room stands in the PC list: its last entry, 0 when missing.
  int RoomPosition(const QStringList& pcList) const;
  TColor StatusColor(int status) const;
  const QImage* StatusMark(int status) const;

  TDmZnData* data_;
  QString caption_;
  QStringList ownSubHeaderText_;
  TZnWaitPatientList patients_;
  QString skinFolder_;
  std::array<QImage, PictureCount> pictures_;
  QRect headerRect_, listRect_, footerRect_;
  int contentHeight_ = 0;
  int scrollOffset_ = 0;
  int listPaints_ = 0;
  QImage listBuffer_;
  // The rows of the whole list, drawn once and then only copied while the
  // list scrolls; redrawn when anything they show changes.
  struct TStripKey {
    int Width = -1;
    int Revision = -1;
    TZnFont Font;
    TColor Colors[6] = {};
    bool Order = false, Type = false, Time = false, FullName = false;
    bool operator==(const TStripKey&) const = default;
  };
  TStripKey StripKey(int width) const;
  const QImage& Strip(int width);
  QImage strip_;
  TStripKey stripKey_;
  int revision_ = 0;  // counts changes of the shown list
  int roomPosition_ = 0;  // found by the last reload

};
