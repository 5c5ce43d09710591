// zngrab: saves a picture of the whole X display (DISPLAY) to a PNG file, for
// the demo's screenshots and for a technician checking a panel remotely.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: zngrab FILE.png\n", stderr);
    return 64;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "zngrab: cannot take or save the picture %s\n", argv[1]);
    return 1;
  }
  return 0;
}
