#pragma once
// Real pointer and key input on a test X server, as a user's mouse and
// keyboard make it: the XTEST extension of the server, reached through the
// X libraries of the system (loaded at run time, so that the tests build
// without their headers). Not available: Available() is false.
#include <dlfcn.h>

#include <QByteArray>
#include <QString>
#include <QThread>

class XInput {
 public:
  explicit XInput(const QString& display) {
    x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11_ || !xtst_) return;
    open_ = reinterpret_cast<OpenFn>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<CloseFn>(dlsym(x11_, "XCloseDisplay"));
    sync_ = reinterpret_cast<SyncFn>(dlsym(x11_, "XSync"));
    keycode_ = reinterpret_cast<KeycodeFn>(dlsym(x11_, "XKeysymToKeycode"));
    motion_ = reinterpret_cast<MotionFn>(dlsym(xtst_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<ButtonFn>(dlsym(xtst_, "XTestFakeButtonEvent"));
    key_ = reinterpret_cast<KeyFn>(dlsym(xtst_, "XTestFakeKeyEvent"));
    if (!open_ || !close_ || !sync_ || !keycode_ || !motion_ || !button_ || !key_) return;
    display_ = open_(display.toLocal8Bit().constData());
  }
  ~XInput() {
    if (display_) close_(display_);
    if (xtst_) dlclose(xtst_);
    if (x11_) dlclose(x11_);
  }
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  bool Available() const { return display_ != nullptr; }

  // The pointer moves to (x, y) of the screen, in steps as a hand moves it.
  void MoveTo(int x, int y, int steps = 8) {
    for (int i = 1; i <= steps; ++i) {
      motion_(display_, 0, lastX_ + (x - lastX_) * i / steps, lastY_ + (y - lastY_) * i / steps, 0);
      Flush();
      QThread::msleep(15);
    }
    lastX_ = x;
    lastY_ = y;
  }
  void Button(int button, bool down) {
    button_(display_, static_cast<unsigned>(button), down ? 1 : 0, 0);
    Flush();
  }
  // keysym: an X key symbol (0xFFC3 is F6).
  void Key(unsigned long keysym) {
    const unsigned code = keycode_(display_, keysym);
    key_(display_, code, 1, 0);
    key_(display_, code, 0, 0);
    Flush();
  }

 private:
  using OpenFn = void* (*)(const char*);
  using CloseFn = int (*)(void*);
  using SyncFn = int (*)(void*, int);
  using KeycodeFn = unsigned char (*)(void*, unsigned long);
  using MotionFn = int (*)(void*, int, int, int, unsigned long);
  using ButtonFn = int (*)(void*, unsigned, int, unsigned long);
  using KeyFn = int (*)(void*, unsigned, int, unsigned long);
  void Flush() { sync_(display_, 0); }

  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  OpenFn open_ = nullptr;
  CloseFn close_ = nullptr;
  SyncFn sync_ = nullptr;
  KeycodeFn keycode_ = nullptr;
  MotionFn motion_ = nullptr;
  ButtonFn button_ = nullptr;
  KeyFn key_ = nullptr;
  int lastX_ = 0, lastY_ = 0;
};
