// znswf: writes a Flash movie of one colour (for the demo's playlist).
//   znswf <file.swf> <colour> [frames] [frames-a-second] [width] [height]
#include <QCoreApplication>
#include <QTextStream>

#include "tools/swf/SwfWriter.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QTextStream err(stderr);
  if (args.size() < 2) {
    err << "usage: znswf <file.swf> <colour> [frames] [frames-a-second] [width] [height]\n";
    return 2;
  }
  TSwfMovie movie;
  movie.Background = QColor::fromString(args[1]);
  if (!movie.Background.isValid()) {
    err << "znswf: not a colour: " << args[1] << '\n';
    return 2;
  }
  bool ok = true;
  auto number = [&](int index, auto fallback) {
    if (args.size() <= index) return fallback;
    bool good = false;
    const double value = args[index].toDouble(&good);
    if (!good || value <= 0) ok = false;
    return decltype(fallback)(value);
  };
  movie.Frames = number(2, movie.Frames);
  movie.FrameRate = number(3, movie.FrameRate);
  movie.Width = number(4, movie.Width);
  movie.Height = number(5, movie.Height);
  if (!ok) {
    err << "znswf: frames, rate and size must be positive numbers\n";
    return 2;
  }
  if (!WriteSwf(args[0], movie)) {
    err << "znswf: cannot write " << args[0] << '\n';
    return 1;
  }
  return 0;
}
