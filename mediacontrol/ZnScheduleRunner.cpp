#include "mediacontrol/ZnScheduleRunner.h"

#include "clinicdb/ZnScheduleItem.h"

TZnScheduleRunner::TZnScheduleRunner(const TZnScheduleList& list, QObject* parent) : QObject(parent), list_(list) {
  timer_.setInterval(1000);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TZnScheduleRunner::Tick);
}

void TZnScheduleRunner::Start() {
  Seconds = 0;
  CurrentSlot = -1;
  timer_.start();
}

void TZnScheduleRunner::Stop() {
  Seconds = 0;
  CurrentSlot = -1;
  timer_.stop();
}

void TZnScheduleRunner::Tick() {
  ++Seconds;
  if (list_.TotalSeconds() < Seconds) {
    Seconds = 0;
    // A single slot starts its content again with every pass.
    if (list_.Count() == 1) CurrentSlot = -1;
  }
  const int slot = list_.SlotAt(Seconds);
  if (slot < 0 || slot == CurrentSlot) return;
  CurrentSlot = slot;
  emit SlotDue(slot);
}
