#pragma once
// The media area's settings: the capture devices and their options (in the
// panel PC's znpanel.ini, since they belong to its hardware), the stored TV
// channels, the playlist and what the media area was doing last (in this
// panel's options, with a copy of the last state in the INI file), and the
// active broadcast schedule. This unit is the one place where these INI keys
// and option keys are defined.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "clinicdb/ZnChannelList.h"
#include "clinicdb/ZnScheduleItem.h"

class TDmZnData;
class TIniFile;

// Picture-quality settings of one video input: per video processing amplifier
// property (0 brightness, 1 contrast, 2 hue, 3 saturation, 4 sharpness,
// 5 gamma, 6 colour enable, 7 white balance, 8 backlight compensation,
// 9 gain) the difference from the device's default.
struct TZnProcValue {
  QString SourceName;
  std::array<int, 10> Values{};
};

class TZnConfig {
 public:
  explicit TZnConfig(TDmZnData& data);

  // A name without a folder lives in the system folder.
  void SetIniFileName(const QString& name) { IniFileName = name; }
  // The file the name stands for; empty when no name is set.
  QString IniPath() const;

  // Device sections of the INI file and the channel options, then the
  // active schedule.
  void LoadDevices();
  // The slots of this panel's active schedule.
  void LoadActive();
  void SaveDevices();
  // The INI copies of the last state, then the playlist and the last-state
  // options, which take precedence.
  void LoadState();
  void SaveState();

  // The data module the options are read and written through.
  TDmZnData& Data() const { return data_; }

  // The first entry named exactly so, or none.
  const TZnProcValue* FindPictureSetting(const QString& sourceName) const;

  QString IniFileName;
  // Devices.
  QString VideoDevice;
  bool UseHDTV = false;
  QString HDTVDevice;
  QString AnalogTVDevice;
  QString AudioDevice;
  // The DVD drive or a DVD folder (the folder holding VIDEO_TS); empty: /dev/dvd.
  QString DvdDevice;
  // Capture input.
  bool UseResolution = true;
  QString SubType = QStringLiteral("YUY2");
  int InputWidth = 640;
  int InputHeight = 480;
  int PictureSeconds = 3;  // a still picture's time in file playback
  int FlashMaxSeconds = 600;  // the longest a Flash movie plays
  // Capture to file.
  int CaptureWidth = 320;
  int CaptureHeight = 240;
  int MaxCaptureMinutes = 30;
  int MaxCaptureSeconds = 0;
  QString VideoCompressor;
  QString AudioCompressor;
  int StillFormat = 1;       // 0 BMP, 1 JPG
  int StillCompression = 8;  // index into the still-image compression table ("9:1")
  QList<TZnProcValue> PictureSettings;
  TZnChannelList Channels;
  TZnScheduleList Schedules;
  // Playlist.
  QStringList PlayFiles;  // full paths, kept also while a file is unreachable
  QString PlayFileDir;
  // Last state.
  int LastMedia = 0;    // 0 none, 1 TV, 2 DVD, 3 files, 4 scheduled content
  int ScreenRatio = 1;  // the video's aspect mode
  bool FixScreenSize = false;
  QString LastVideoSource = QStringLiteral("TV");
  int LastAnalogSource = 1;
  int LastFrameworkSource = 0;
  bool AntennaInput = true;  // false: cable
  bool TunerDigitalMode = false;
  int LastChannel = 11;
  bool RepeatFiles = false;

 private:
  // The INI file, or nothing (with its message) when no name is set.
  std::unique_ptr<TIniFile> OpenIni() const;

  TDmZnData& data_;
};
