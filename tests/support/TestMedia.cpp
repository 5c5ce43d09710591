/*
 * Generates media files for tests by running ffmpeg on its synthetic lavfi colour and sine
 * sources, and writes a Flash movie through the SWF writer. It also builds a DVD folder with
 * ffmpeg and dvdauthor. Each ffmpeg-based generator reports success only when ffmpeg exits
 * normally with code 0 within a minute. Output goes to Path(name), so the file's extension picks
 * the format.
 */
#include "TestMedia.h"

#include "tools/swf/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

bool TestMedia::Available() { return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(); }

bool TestMedia::Ffmpeg(const QStringList& args) {
  QProcess p;
  // -y overwrites an existing file, and -loglevel error limits the output to errors.
  p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-loglevel", "error"} + args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TestMedia::Clip(const QString& name, const QString& colour, double seconds, const QStringList& codec) {
  const QString length = QString::number(seconds);
  // A 320x240, 25 fps colour input and a 440 Hz sine of the same length; the codec arguments go
  // before the output, and -shortest ends at the shorter stream.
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

bool TestMedia::AnimatedGif(const QString& name, const QStringList& colours, double seconds) {
  QStringList args;
  QString graph;
  for (int i = 0; i < colours.size(); ++i) {
    // One input per colour, each seconds long at 10 fps, joined in order: colours red and blue
    // give [0:v][1:v]concat=n=2:v=1:a=0, and -loop 0 makes the GIF repeat forever.
    args << "-f" << "lavfi" << "-i" << QStringLiteral("color=c=%1:s=160x120:r=10:d=%2").arg(colours[i]).arg(seconds);
    graph += QStringLiteral("[%1:v]").arg(i);
  }
  graph += QStringLiteral("concat=n=%1:v=1:a=0").arg(colours.size());
  return Ffmpeg(args + QStringList{"-filter_complex", graph, "-loop", "0", Path(name)});
}

bool TestMedia::Tone(const QString& name, double seconds) {
  return Ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), Path(name)});
}

bool TestMedia::Flash(const QString& name, const QString& colour, double seconds) {
  TSwfMovie movie;
  movie.Background = QColor::fromString(colour);
  movie.FrameRate = 12;
  // Frames are seconds times 12, truncated, with at least one: 2.5 s gives 30 and 0.05 s gives 1.
  movie.Frames = std::max(1, int(seconds * movie.FrameRate));
  return WriteSwf(Path(name), movie);
}

bool TestMedia::Garbage(const QString& name) {
  QFile file(Path(name));
  return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096;
}

bool TestMedia::DvdToolsAvailable() {
  return Available() && !QStandardPaths::findExecutable(QStringLiteral("dvdauthor")).isEmpty();
}

bool TestMedia::DvdFolder(const QString& name) {
  // One MPEG-2 program of the three colours after one another, both tones
  // beside it; chapters where the colours change.
  const QString mpeg = Path(name + QStringLiteral(".mpg"));
  const QString frame = QStringLiteral("s=720x480:r=30000/1001:d=2");
  // Three 2-second NTSC-size colours make 6 s of video, matched by two 6-second tones at 48 kHz
  // that are mapped as two audio tracks; the GOP is 15 frames.
  if (!Ffmpeg({"-f", "lavfi", "-i", "color=c=red:" + frame, "-f", "lavfi", "-i", "color=c=lime:" + frame, "-f", "lavfi",
               "-i", "color=c=blue:" + frame, "-f", "lavfi", "-i", "sine=frequency=440:duration=6:sample_rate=48000",
               "-f", "lavfi", "-i", "sine=frequency=1000:duration=6:sample_rate=48000", "-filter_complex",
               "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]", "-map", "[v]", "-map", "3:a", "-map", "4:a", "-target",
               "ntsc-dvd", "-aspect", "4:3", "-b:v", "2000k", "-g", "15", mpeg}))
    return false;
  const QString folder = Path(name);
  const QString xml = Path(name + QStringLiteral(".xml"));
  QFile layout(xml);
  if (!layout.open(QIODevice::WriteOnly)) return false;
  // Chapters at 0, 2 and 4 s fall where the colours change, and the two audio entries describe the
  // two tracks; paths are escaped for the XML.
  layout.write(QStringLiteral("<dvdauthor dest=\"%1\">\n"
                              "  <vmgm />\n"
                              "  <titleset>\n"
                              "    <titles>\n"
                              "      <audio lang=\"ko\"/>\n"
                              "      <audio lang=\"en\"/>\n"
                              "      <pgc><vob file=\"%2\" chapters=\"0,0:02,0:04\"/></pgc>\n"
                              "    </titles>\n"
                              "  </titleset>\n"
                              "</dvdauthor>\n")
                   .arg(folder.toHtmlEscaped(), mpeg.toHtmlEscaped())
                   .toUtf8());
  layout.close();
  QProcess author;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("NTSC"));
  author.setProcessEnvironment(env);
  author.setProcessChannelMode(QProcess::MergedChannels);
  author.start(QStringLiteral("dvdauthor"), {"-x", xml});
  // Success also needs VIDEO_TS.IFO in the folder; the intermediate MPEG is removed either way
  // once dvdauthor has run.
  const bool made = author.waitForFinished(60000) && author.exitStatus() == QProcess::NormalExit &&
                    author.exitCode() == 0 && QFile::exists(folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"));
  QFile::remove(mpeg);
  return made;
}
