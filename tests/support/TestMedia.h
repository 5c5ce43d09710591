#pragma once
// Media for the tests, made at test time in a folder of their own: clips and
// pictures of one colour by ffmpeg, Flash movies by the project's writer, a
// DVD folder by ffmpeg and dvdauthor.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>


class TestMedia {
 public:
  // Whether ffmpeg is there to make media.
  static bool Available();
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A clip of one colour, 320 x 240 at 25 frames a second, with a tone;
  // codec: ffmpeg's arguments for the streams.
  bool Clip(const QString& name, const QString& colour, double seconds, const QStringList& codec);
  // An H.264 clip in MP4.
  bool Mp4(const QString& name, const QString& colour, double seconds);
  // A 160 x 120 picture of one colour, its kind by the name's extension.
  bool Picture(const QString& name, const QString& colour);
  // An animated GIF, 160 x 120, looping through colours, each shown for
  // seconds.
  bool AnimatedGif(const QString& name, const QStringList& colours, double seconds);
  // A Flash movie of one colour, 320 x 240 at 12 frames a second.
  bool Flash(const QString& name, const QString& colour, double seconds);
  bool Tone(const QString& name, double seconds);
  // A file that no player can read.
  bool Garbage(const QString& name);
  // Whether dvdauthor is there (besides ffmpeg) to make a DVD folder.
  static bool DvdToolsAvailable();
  // A DVD folder (VIDEO_TS inside) without menus: one title of three 2 s
  // chapters in red, lime and blue, NTSC 720 x 480, with two audio streams:
  // a 440 Hz tone marked Korean and a 1000 Hz tone marked English.
  bool DvdFolder(const QString& name);

 private:
  static bool Ffmpeg(const QStringList& args);
  QTemporaryDir dir_;
};
