// znswf: writes a Flash movie (for the demo's playlist and content packages,
// and the frame clips of the build tree).
//   znswf <file.swf> <colour> [frames] [frames-a-second] [width] [height]
//         [--shape rect|ellipse COLOUR[:COLOUR] X,Y,W,H[:X,Y,W,H] [PASSES]]...
// Each --shape adds a filled shape that moves from the first rectangle to the
// second and changes from the first colour to the second over the movie,
// PASSES times (every second pass back again). Colours as Qt reads them:
// names, #RRGGBB, or #AARRGGBB for a see-through shape.
#include <QCoreApplication>
#include <QTextStream>

#include "tools/swf/SwfWriter.h"

namespace {

const char kUsage[] =
    "usage: znswf <file.swf> <colour> [frames] [frames-a-second] [width] [height]\n"
    "             [--shape rect|ellipse COLOUR[:COLOUR] X,Y,W,H[:X,Y,W,H] [PASSES]]...\n";

bool ReadRect(const QString& text, QRectF& rect) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].toDouble(&ok);
    if (!ok || (i >= 2 && v[i] < 0)) return false;
  }
  rect = QRectF(v[0], v[1], v[2], v[3]);
  return true;
}

// One --shape's arguments from args[at]; at moves past them. An empty result
// means the shape is well formed.
QString ReadShape(const QStringList& args, int& at, TSwfShape& shape) {
  if (at + 3 > args.size()) return QStringLiteral("--shape needs a kind, a colour and a rectangle");
  const QString kind = args[at++];
  if (kind == QLatin1String("rect"))
    shape.Kind = TSwfShape::Rectangle;
  else if (kind == QLatin1String("ellipse"))
    shape.Kind = TSwfShape::Ellipse;
  else
    return QStringLiteral("not a shape: ") + kind;
  const QStringList colours = args[at++].split(QLatin1Char(':'));
  if (colours.size() > 2) return QStringLiteral("more than two colours: ") + args[at - 1];
  shape.Colour = QColor::fromString(colours[0]);
  if (colours.size() == 2) shape.EndColour = QColor::fromString(colours[1]);
  if (!shape.Colour.isValid() || (colours.size() == 2 && !shape.EndColour.isValid()))
    return QStringLiteral("not a colour: ") + args[at - 1];
  const QStringList rects = args[at++].split(QLatin1Char(':'));
  if (rects.size() > 2 || !ReadRect(rects[0], shape.Start) || (rects.size() == 2 && !ReadRect(rects[1], shape.End)))
    return QStringLiteral("not a rectangle X,Y,W,H[:X,Y,W,H]: ") + args[at - 1];
  if (at < args.size() && !args[at].startsWith(QLatin1String("--"))) {
    bool ok = false;
    shape.Passes = args[at++].toInt(&ok);
    if (!ok || shape.Passes < 1) return QStringLiteral("passes must be a positive whole number: ") + args[at - 1];
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream err(stderr);
  // The shapes come after the movie's own arguments.
  TSwfMovie movie;
  const qsizetype firstOption = args.indexOf(QStringLiteral("--shape"));
  if (firstOption >= 0) {
    const QStringList options = args.mid(firstOption);
    args = args.mid(0, firstOption);
    for (int at = 0; at < options.size();) {
      if (options[at] != QLatin1String("--shape")) {
        err << "znswf: unknown argument " << options[at] << '\n' << kUsage;
        return 2;
      }
      ++at;
      TSwfShape shape;
      const QString why = ReadShape(options, at, shape);
      if (!why.isEmpty()) {
        err << "znswf: " << why << '\n';
        return 2;
      }
      movie.Shapes.append(shape);
    }
  }
  if (args.size() < 2 || args.size() > 6) {
    err << kUsage;
    return 2;
  }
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
