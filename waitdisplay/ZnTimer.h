#pragma once
// TZnTimer: the program's own periodic timer component. It calls OnTimer on
// the GUI thread once per Interval milliseconds; a precise QTimer stands in
// for the multimedia timer and its hidden message window.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "platform/ErrorBoundary.h"

class TZnTimer : public QObject {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(TZnTimer* sender)>;

  // The period range a running timer is clamped into, in milliseconds.
  static constexpr std::uint32_t MinPeriod = 1;
  static constexpr std::uint32_t MaxPeriod = 1000000;

  explicit TZnTimer(QObject* parent = nullptr);
  ~TZnTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t value);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent handler);

  // A periodic event is running (Interval > 0, Enabled and OnTimer set).
  bool Running() const { return timer_.isActive(); }

 private:
  void UpdateTimer();
  void Fire();

  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
  TNotifyEvent onTimer_;
  QTimer timer_;
};
