#include "waitdisplay/ZnTimer.h"

#include <QtGlobal>
#include <algorithm>
#include <stdexcept>

TZnTimer::TZnTimer(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
}

TZnTimer::~TZnTimer() { timer_.stop(); }

void TZnTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  UpdateTimer();
}

void TZnTimer::SetInterval(std::uint32_t value) {
  if (value == interval_) return;
  interval_ = value;
  UpdateTimer();
}

void TZnTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void TZnTimer::UpdateTimer() {
  timer_.stop();
  if (interval_ == 0 || !enabled_ || !onTimer_) return;
  // The property itself takes the clamped period, as the running timer uses it.
  interval_ = std::clamp(interval_, MinPeriod, MaxPeriod);
  timer_.start(static_cast<int>(interval_));
}

void TZnTimer::Fire() {
  // A copy: the handler may replace OnTimer (or free its owner's state) while it runs.
  const TNotifyEvent handler = onTimer_;
  if (!handler) return;
  try {
    handler(this);
  } catch (const std::exception& e) {
    HandleApplicationException(e);
  } catch (...) {
    HandleApplicationException(std::runtime_error("unknown exception in timer handler"));
  }
}
