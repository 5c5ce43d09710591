/*
 * Builds one room's waiting list, giving each patient its position as Index. It compares two lists
 * by name and status only, so differing RouteId or ReceiptTime values alone never make two lists
 * differ.
 */
#include "clinicdb/ZnWaitPatient.h"

const TZnWaitPatient& TZnWaitPatientList::AddPatient(int routeId, const QString& patientName, std::uint8_t status,
                                                     TDateTime receiptTime) {
  // Count() is taken before push_back, so it is the new entry's position. The returned reference
  // may be invalidated by a later AddPatient if the vector reallocates.
  items_.push_back(TZnWaitPatient{Count(), routeId, patientName, status, receiptTime});
  return items_.back();
}

bool TZnWaitPatientList::SameAs(const TZnWaitPatientList& other) const {
  if (items_.size() != other.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].PatientName != other.items_[i].PatientName || items_[i].Status != other.items_[i].Status)
      return false;
  return true;
}
