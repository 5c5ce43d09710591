/*
 * Runs a broadcast schedule's second count from a precise one-second QTimer. Start resets the
 * count, the hold and the monotonic clock before starting the timer. Each timeout works out how
 * many ticks the clock says have passed and runs Step once for each. SlotDue is emitted only for a
 * slot index different from the current one; Tick does a single Step for callers that drive the
 * count by hand.
 */
#include "mediacontrol/ZnScheduleRunner.h"

#include <algorithm>

#include "clinicdb/ZnScheduleItem.h"

TZnScheduleRunner::TZnScheduleRunner(const TZnScheduleList& list, QObject* parent) : QObject(parent), list_(list) {
  timer_.setInterval(1000);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TZnScheduleRunner::OnTimer);
}

void TZnScheduleRunner::Start() {
  Seconds = 0;
  CurrentSlot = -1;
  hold_ = 0;
  ticksDone_ = 0;
  clock_.start();
  timer_.start();
}

void TZnScheduleRunner::Stop() {
  Seconds = 0;
  CurrentSlot = -1;
  hold_ = 0;
  timer_.stop();
}

int TZnScheduleRunner::Step() {
  if (hold_ > 0) {
    --hold_;
    return -1;
  }
  ++Seconds;
  if (list_.TotalSeconds() < Seconds) {
    Seconds = 0;
    // A single slot starts its content again with every pass.
    if (list_.Count() == 1) CurrentSlot = -1;
  }
  const int slot = list_.SlotAt(Seconds);
  if (slot < 0 || slot == CurrentSlot) return -1;
  CurrentSlot = slot;
  return slot;
}

void TZnScheduleRunner::Tick() {
  const int due = Step();
  if (due >= 0) emit SlotDue(due);
}

void TZnScheduleRunner::OnTimer() {
  // Catch-up count: with 3500 ms elapsed and 1 tick done, 3500/1000 − 1 = 2 steps run now. A
  // timeout that comes early still advances by one, so ticksDone_ can run ahead of the clock until
  // the clock catches up.
  const qint64 steps = std::max<qint64>(1, clock_.elapsed() / timer_.interval() - ticksDone_);
  ticksDone_ += steps;
  // Only the slot due after the last of them starts.
  int due = -1;
  for (qint64 i = 0; i < steps; ++i)
    if (const int slot = Step(); slot >= 0) due = slot;
  if (due >= 0) emit SlotDue(due);
}
