#pragma once
// The waiting patients of one room, in the order of the waiting-list query.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/DateTime.h"

// Display status of a waiting patient.
enum TZnWaitStatus : std::uint8_t {
  wsWaiting = 0,
  wsTreatment = 1,
  wsEmergency = 2,
  wsExamination = 3,
  wsReservation = 4,
  wsHold = 5,
};

struct TZnWaitPatient {
  int Index = 0;  // position in its list, from 0
  int RouteId = 0;
  QString PatientName;
  std::uint8_t Status = wsWaiting;
  TDateTime ReceiptTime = 0;
};

class TZnWaitPatientList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TZnWaitPatient& Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  void Clear() { items_.clear(); }
  // Appends a patient; its Index is its position.
  const TZnWaitPatient& AddPatient(int routeId, const QString& patientName, std::uint8_t status,
                                   TDateTime receiptTime);
  // Same count and, position by position, the same name and status.
  bool SameAs(const TZnWaitPatientList& other) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TZnWaitPatient> items_;
};
