/*
 * Refills a room's patient list from the clinic database, dropping earlier entries.
 */
#include "waitdisplay/ZnWaitPatient.h"

#include "clinicdb/ZnData.h"

void LoadForRoom(TZnWaitPatientList& list, TDmZnData& data, const QString& roomId, bool includeHeld) {
  list.Clear();
  data.GetWaitPatients(roomId, list, includeHeld);
}
