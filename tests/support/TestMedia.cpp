#include "TestMedia.h"

#include "tools/swf/SwfWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

bool TestMedia::Available() { return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(); }

bool TestMedia::Ffmpeg(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-loglevel", "error"} + args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TestMedia::Clip(const QString& name, const QString& colour, double seconds, const QStringList& codec) {
  const QString length = QString::number(seconds);
  return Ffmpeg(QStringList{"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=320x240:r=25:d=%2").arg(colour, length),
                            "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(length)} +
                codec + QStringList{"-shortest", Path(name)});
}

bool TestMedia::Mp4(const QString& name, const QString& colour, double seconds) {
  return Clip(name, colour, seconds, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

bool TestMedia::Picture(const QString& name, const QString& colour) {
  return Ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=160x120:d=1").arg(colour), "-frames:v", "1",
                 Path(name)});
}

bool TestMedia::Tone(const QString& name, double seconds) {
  return Ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), Path(name)});
}

bool TestMedia::Flash(const QString& name, const QString& colour, double seconds) {
  TSwfMovie movie;
  movie.Background = QColor::fromString(colour);
  movie.FrameRate = 12;
  movie.Frames = std::max(1, int(seconds * movie.FrameRate));
  return WriteSwf(Path(name), movie);
}

bool TestMedia::Garbage(const QString& name) {
  QFile file(Path(name));
  return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096;
}

QColor TestMedia::SeenAtCentre(QWidget& host, QWidget* overlay) {
  const QPoint centre = host.mapToGlobal(host.rect().center());
  if (overlay && overlay->isVisible()) {
    const QPoint at = overlay->mapFromGlobal(centre);
    if (overlay->rect().contains(at)) return overlay->grab().toImage().pixelColor(at);
  }
  const QImage image = host.grab().toImage();
  return image.pixelColor(host.rect().center());
}
