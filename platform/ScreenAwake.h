#pragma once
// Keeps the display from blanking or locking while a waiting-room screen is
// up: the desktop's screen-saver inhibit interface where one answers,
// otherwise the X server's screen-saver and DPMS settings (restored after).
#include <QString>

class TScreenAwake {
 public:
  TScreenAwake() = default;
  ~TScreenAwake() { Release(); }
  TScreenAwake(const TScreenAwake&) = delete;
  TScreenAwake& operator=(const TScreenAwake&) = delete;

  // Returns how the screen is kept awake ("desktop", "x11") or empty when
  // nothing could do it.
  QString Acquire(const QString& application, const QString& reason);
  void Release();

 private:
  unsigned cookie_ = 0;
  bool viaDesktop_ = false;
  bool viaX11_ = false;
  int savedTimeout_ = -1;
  bool savedDpms_ = false;
};
