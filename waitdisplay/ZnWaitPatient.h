#pragma once
// Loading a room's waiting patients from the clinic database.
#include <QString>

#include "clinicdb/ZnWaitPatient.h"

class TDmZnData;

// Clears the list, then appends the patients now waiting for the room (its
// PCID), with or without those on hold, in display order.
void LoadForRoom(TZnWaitPatientList& list, TDmZnData& data, const QString& roomId, bool includeHeld);
