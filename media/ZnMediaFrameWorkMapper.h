#pragma once
// The bridge to the receiver library (libNorvel.Framework.Media.so): the only
// place that touches it. It loads the library from the program's own folder,
// by absolute path and never from the current directory (anyone who can
// write there could plant code), resolves its twenty exports by name and
// offers one wrapper per export that returns -1 when the library or the
// export is missing. Texts cross the library's boundary in CP949.
#include <QString>
#include <cstdint>
#include <memory>

class QLibrary;

class TZnMediaFrameWorkMapper {
 public:
  // The library's file name, as looked for in the folder.
  static QString LibraryFileName();  // "libNorvel.Framework.Media.so"

  // Loads the library from the program's folder; shows the missing-library
  // message when it is not there.
  TZnMediaFrameWorkMapper();
  // The same from another folder, which must be absolute (a relative one
  // counts as missing).
  explicit TZnMediaFrameWorkMapper(const QString& folder);
  ~TZnMediaFrameWorkMapper();
  TZnMediaFrameWorkMapper(const TZnMediaFrameWorkMapper&) = delete;
  TZnMediaFrameWorkMapper& operator=(const TZnMediaFrameWorkMapper&) = delete;

  bool Loaded() const;
  // Loads the library again from the folder it was first looked for in,
  // after Unload; nothing while it is loaded. Loaded() afterwards.
  bool Reload();
  // Uninitialize when resolved, then the library is unloaded; every wrapper
  // returns -1 afterwards.
  void Unload();

  // Wrappers: the library's result, -1 when the library or export is missing.
  int Initialize(quintptr handle);  // also stores LastWindow
  int Uninitialize();
  int DeviceCount(int source);
  // Info receives the library's second text (the device's path), Name its name.
  int DeviceInfo(int source, int index, QString& info, QString& name);
  int SetSource(int source, const QString& deviceName);
  int Start();
  int Stop();
  int GetVolume();
  int SetVolume(int volume);
  // Anything thrown by the call is contained: -1.
  int ChangeChannel(int channel);
  int CurrentChannel();
  int ScanChannels(int source);
  int ChannelCount();
  // The channel number of list entry index; name receives its name when given.
  int ChannelInfo(int index, QString* name = nullptr);
  int ResizeToWindow(quintptr handle);

  // The library's analog-cable device (source 6) whose name is most like
  // name; the name of index 0 when none scores above 0.
  QString FindBestDeviceMatch(const QString& name);
  // Ratcliff-Obershelp similarity of two texts in percent.
  static double NameSimilarity(const QString& a, const QString& b, bool caseSensitive);

  quintptr LastWindow = 0;

 private:
  void Load(const QString& folder);
  struct TExports;
  QString folder_;
  std::unique_ptr<QLibrary> library_;
  std::unique_ptr<TExports> exports_;
};

// The one bridge of the program: null until the first user creates it; never
// freed.
TZnMediaFrameWorkMapper* MediaFrameWorkMapper();
TZnMediaFrameWorkMapper& EnsureMediaFrameWorkMapper();
