#pragma once
// The clock of a broadcast schedule: a tick a second counts the seconds of
// the pass, and when the count reaches a slot other than the current one the
// slot is due. A pass lasts the slots' total plus one second, then starts
// again; a single slot is due again at every new pass. A clip inserted into
// the running slot makes it last that much longer (Extend): the count holds
// still for that many ticks, so the next slot is due that much later and no
// earlier slot comes back.
//
// The timer's ticks are counted against a monotonic clock: a tick that the
// timer dropped while the program was busy (a hung database, a slow start of
// a player) is made up at the next one, so the schedule keeps to the clock.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

class TZnScheduleList;

class TZnScheduleRunner : public QObject {
  Q_OBJECT

 public:
  explicit TZnScheduleRunner(const TZnScheduleList& list, QObject* parent = nullptr);

  // From second 0 of a pass with no slot current; the first slot is due at
  // the first tick, a second later.
  void Start();
  void Stop();
  bool IsRunning() const { return timer_.isActive(); }
  // One second (called directly by tests and benchmarks).
  void Tick();
  void Extend(int seconds) { hold_ += std::max(seconds, 0); }
  // The length of a tick in ms (1000; shorter only to run a schedule fast).
  void SetTickMs(int ms) { timer_.setInterval(ms); }

  int Seconds = 0;       // of the current pass
  int CurrentSlot = -1;  // index into the list; -1: none yet

 signals:
  void SlotDue(int index);

 private:
  // The timer's handler: the seconds the clock says have passed, at least one.
  void OnTimer();
  // One second of the count; the slot that became due, or -1.
  int Step();

  const TZnScheduleList& list_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 ticksDone_ = 0;
  int hold_ = 0;  // ticks the count still stands still for
};
