/*
 * Moves TZnConfig's device, picture-quality and last-state settings between two stores: an INI
 * file named by IniFileName and the panel options held by TDmZnData. LoadDevices reads the INI
 * device sections, appends stored TV channels from the panel options and then calls LoadActive to
 * rebuild Schedules from the active schedule. LoadState reads the INI copies of the state and then
 * overwrites most of them from the panel options; SaveDevices and SaveState write both stores.
 * When no INI name is set, each of these four shows a message, skips its INI part and still
 * handles the panel options.
 */
#include "devices/ZnConfig.h"

#include <QtGlobal>
#include <algorithm>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/ZnData.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace {

// INI sections and keys.
const QString kDevices = QStringLiteral("장치설정");
const QString kInput = QStringLiteral("입력영상");
const QString kStill = QStringLiteral("정지영상");
const QString kCapture = QStringLiteral("캡쳐영상");
const QString kStillCapture = QStringLiteral("스틸캡쳐");
const QString kPicture = QStringLiteral("화질설정");
const QString kLastState = QStringLiteral("마지막상태");
const QString kOutput = QStringLiteral("영상출력");
const QString kFilePlay = QStringLiteral("파일재생");
// The width and height keys are shared by the input and capture sections, each read with its own
// default.
const QString kWidth = QStringLiteral("가로해상도");
const QString kHeight = QStringLiteral("세로해상도");
const QString kHDTVName = QStringLiteral("HDTV 장치명");
const QString kAnalogName = QStringLiteral("ATV Calbe 장치명");

// Option keys of the playlist.
const QString kPlayFile = QStringLiteral("FILELIST FILE");
// Playlist entries are stored as kPlayFile plus an index, e.g. "FILELIST FILE0", and counted with
// a trailing % pattern.
const QString kPlayDir = QStringLiteral("FILELIST DIR");

// Stored counts bound what the loops read; more than a card has inputs or a
// tuner has channels is a damaged value, not a list to read.
constexpr int kMaxSources = 64;
constexpr int kMaxChannels = 500;

// Counts at or below the limit pass unchanged, negative ones included, which make the loops run
// zero times; a stored 9999 channels gives a warning and 500.
int Bounded(const char* what, int count, int most) {
  if (count <= most) return count;
  qWarning("ZnConfig: stored count %s = %d taken as %d", what, count, most);
  return most;
}

// Appends the decimal index with no separator: "TV Chal" and 3 give "TV Chal3".
QString Indexed(const QString& key, int n) { return key + QString::number(n); }
// Each source's values have their own section named by the source index, with keys "0", "1" and so
// on.
QString PictureSection(int n) { return Indexed(QStringLiteral("화질"), n); }

}  // namespace

TZnConfig::TZnConfig(TDmZnData& data) : data_(data) {}

// Yields empty when no name is set; a name containing '/' is used as given, any other is placed in
// the system folder, and either path goes through Paths::Resolve.
QString TZnConfig::IniPath() const {
  if (IniFileName.isEmpty()) return {};
  const QString path = IniFileName.contains(QLatin1Char('/')) ? IniFileName : Folders::System() + QLatin1Char('/') + IniFileName;
  return Paths::Resolve(path);
}

std::unique_ptr<TIniFile> TZnConfig::OpenIni() const {
  // A null result tells callers to skip only their INI work.
  if (IniFileName.isEmpty()) {
    ShowMessageBox(QStringLiteral("환경설정 파일(INI)이 지정되지 않았습니다"));
    return nullptr;
  }
  return std::make_unique<TIniFile>(IniPath());
}

void TZnConfig::LoadDevices() {
  // Without a file every device value keeps its default.
  if (const std::unique_ptr<TIniFile> ini = OpenIni()) {
    VideoDevice = ini->ReadString(kDevices, QStringLiteral("비디오 장치"), QString());
    UseHDTV = ini->ReadBool(kDevices, QStringLiteral("HDTV 사용"), false);
    AudioDevice = ini->ReadString(kDevices, QStringLiteral("오디오 장치"), QString());
    DvdDevice = ini->ReadString(kDevices, QStringLiteral("DVD 장치"), QString());
    UseResolution = ini->ReadBool(kInput, QStringLiteral("고해상도 설정"), true);
    SubType = ini->ReadString(kInput, QStringLiteral("해상도타입"), QStringLiteral("YUY2"));
    InputWidth = ini->ReadInteger(kInput, kWidth, 640);
    InputHeight = ini->ReadInteger(kInput, kHeight, 480);
    PictureSeconds = ini->ReadInteger(kStill, QStringLiteral("표출 시간"), 3);
    // A movie's header can claim hours or days; the area moves on after this.
    FlashMaxSeconds = std::max(1, ini->ReadInteger(kFilePlay, QStringLiteral("플래시 최대 재생 시간(초)"), 600));
    CaptureWidth = ini->ReadInteger(kCapture, kWidth, 320);
    CaptureHeight = ini->ReadInteger(kCapture, kHeight, 240);
    MaxCaptureMinutes = ini->ReadInteger(kCapture, QStringLiteral("최대 캡쳐 시간(분)"), 30);
    MaxCaptureSeconds = ini->ReadInteger(kCapture, QStringLiteral("최대 캡쳐 시간(초)"), 0);
    VideoCompressor = ini->ReadString(kCapture, QStringLiteral("비디오 압축"), QString());
    AudioCompressor = ini->ReadString(kCapture, QStringLiteral("오디오 압축"), QString());
    StillFormat = ini->ReadInteger(kStillCapture, QStringLiteral("이미지 형식"), 1);
    StillCompression = ini->ReadInteger(kStillCapture, QStringLiteral("이미지 압축 비율"), 8);

    // Cleared first so a second load replaces the list, while channels below are appended.
    PictureSettings.clear();
    const int sources = Bounded("[화질설정] 소스개수", ini->ReadInteger(kPicture, QStringLiteral("소스개수"), 0), kMaxSources);
    for (int i = 0; i < sources; ++i) {
      TZnProcValue entry;
      entry.SourceName = ini->ReadString(kPicture, Indexed(QStringLiteral("소스"), i), QString());
      // The number of values per source follows the fixed size of entry.Values; a missing key
      // reads 0.
      for (int k = 0; k < static_cast<int>(entry.Values.size()); ++k)
        entry.Values[static_cast<size_t>(k)] = ini->ReadInteger(PictureSection(i), QString::number(k), 0);
      PictureSettings.append(entry);
    }
    // Read whatever UseHDTV says; SaveDevices writes these only while UseHDTV is set, so names
    // stored earlier stay in the file when it is off.
    HDTVDevice = ini->ReadString(kDevices, kHDTVName, QString());
    AnalogTVDevice = ini->ReadString(kDevices, kAnalogName, QString());
  }

  // Stored channels join the list; channels already in it stay.
  const int channels = Bounded("TV Chal CNT", data_.GetPanelOptionNumberOr(QStringLiteral("TV Chal CNT"), 0), kMaxChannels);
  for (int i = 0; i < channels; ++i) {
    // A missing number key gives channel 11, and missing input keys give -1.
    TZnChannel& channel = Channels.AddNumber(data_.GetPanelOptionNumberOr(Indexed(QStringLiteral("TV Chal"), i), 11));
    channel.AudioInput = data_.GetPanelOptionNumberOr(Indexed(QStringLiteral("TV Audio"), i), -1);
    channel.VideoInput = data_.GetPanelOptionNumberOr(Indexed(QStringLiteral("TV Video"), i), -1);
  }
  // Runs even without an INI file, since the schedule comes only from the data module.
  LoadActive();
}

void TZnConfig::LoadActive() {
  // Schedules stays empty when the active schedule has no items.
  Schedules.Clear();
  const int id = data_.GetActiveScheduleId();
  const int count = data_.CountScheduleItems(id);
  if (count <= 0) return;
  // A content channel's slot also holds its intro and its closing.
  const auto allowance = [this](const QString& key, int def) {
    // Each allowance is kept within 0 to 3600 seconds whatever is stored.
    return std::clamp(data_.GetPanelOptionNumberOr(key, def), 0, 3600);
  };
  // With the defaults, extra is 6 + 3 = 9 seconds.
  const int extra = allowance(QStringLiteral("INTRO ADD TIME"), 6) + allowance(QStringLiteral("OUTTO ADD TIME"), 3);
  // Schedule items are numbered from 1 to count.
  for (int seq = 1; seq <= count; ++seq) {
    TZnSchedule slot;
    data_.GetScheduleItem(slot, id, seq);
    // Only ummKOVAMode slots get the allowance; clamping to ±86400 first keeps the sum far from
    // int overflow, e.g. 120 stored seconds become 129 with the defaults.
    if (slot.Mode == ummKOVAMode) slot.Seconds = std::clamp(slot.Seconds, -86400, 86400) + extra;
    Schedules.Add(slot);
  }
}

void TZnConfig::SaveDevices() {
  const std::unique_ptr<TIniFile> ini = OpenIni();
  if (ini) {
    ini->WriteString(kDevices, QStringLiteral("비디오 장치"), VideoDevice);
    // A constant 0 is written under this key on every save.
    ini->WriteInteger(kDevices, QStringLiteral("디비코 장치"), 0);
    ini->WriteBool(kDevices, QStringLiteral("HDTV 사용"), UseHDTV);
    if (UseHDTV) {
      ini->WriteString(kDevices, kHDTVName, HDTVDevice);
      ini->WriteString(kDevices, kAnalogName, AnalogTVDevice);
    }
    ini->WriteString(kDevices, QStringLiteral("오디오 장치"), AudioDevice);
    ini->WriteBool(kInput, QStringLiteral("고해상도 설정"), UseResolution);
    ini->WriteString(kInput, QStringLiteral("해상도타입"), SubType);
    ini->WriteInteger(kInput, kWidth, InputWidth);
    ini->WriteInteger(kInput, kHeight, InputHeight);
    ini->WriteInteger(kStill, QStringLiteral("표출 시간"), PictureSeconds);
    ini->WriteInteger(kCapture, kWidth, CaptureWidth);
    ini->WriteInteger(kCapture, kHeight, CaptureHeight);
    ini->WriteInteger(kCapture, QStringLiteral("최대 캡쳐 시간(분)"), MaxCaptureMinutes);
    ini->WriteInteger(kCapture, QStringLiteral("최대 캡쳐 시간(초)"), MaxCaptureSeconds);
    ini->WriteString(kCapture, QStringLiteral("비디오 압축"), VideoCompressor);
    ini->WriteString(kCapture, QStringLiteral("오디오 압축"), AudioCompressor);
    ini->WriteInteger(kStillCapture, QStringLiteral("이미지 형식"), StillFormat);
    ini->WriteInteger(kStillCapture, QStringLiteral("이미지 압축 비율"), StillCompression);
  }

  // Options of channels beyond the count stay; they are not read.
  const QString key = data_.GetPanelKey();
  data_.SetPanelOptionInt(QStringLiteral("TV Chal CNT"), Channels.Count(), key);
  for (int i = 0; i < Channels.Count(); ++i) {
    const TZnChannel& channel = Channels.ChannelAt(i);
    data_.SetPanelOptionInt(Indexed(QStringLiteral("TV Chal"), i), channel.Number, key);
    data_.SetPanelOptionInt(Indexed(QStringLiteral("TV Audio"), i), channel.AudioInput, key);
    data_.SetPanelOptionInt(Indexed(QStringLiteral("TV Video"), i), channel.VideoInput, key);
  }

  if (ini) {
    // The count is written before the entries, matching the bound LoadDevices applies when
    // reading.
    ini->WriteInteger(kPicture, QStringLiteral("소스개수"), static_cast<int>(PictureSettings.size()));
    for (int i = 0; i < PictureSettings.size(); ++i) {
      const TZnProcValue& entry = PictureSettings[i];
      ini->WriteString(kPicture, Indexed(QStringLiteral("소스"), i), entry.SourceName);
      for (int k = 0; k < static_cast<int>(entry.Values.size()); ++k)
        ini->WriteInteger(PictureSection(i), QString::number(k), entry.Values[static_cast<size_t>(k)]);
    }
  }
}

void TZnConfig::LoadState() {
  if (const std::unique_ptr<TIniFile> ini = OpenIni()) {
    LastMedia = ini->ReadInteger(kLastState, QStringLiteral("미디어 종류"), 0);
    LastVideoSource = ini->ReadString(kLastState, QStringLiteral("입력모드"), QStringLiteral("TV"));
    LastAnalogSource = ini->ReadInteger(kLastState, QStringLiteral("아날로그입력모드"), 1);
    LastFrameworkSource = ini->ReadInteger(kLastState, QStringLiteral("프레임웍입력모드"), 0);
    AntennaInput = ini->ReadBool(kLastState, QStringLiteral("안테나 입력"), true);
    LastChannel = ini->ReadInteger(kLastState, QStringLiteral("TV채널"), 11);
    ScreenRatio = ini->ReadInteger(kOutput, QStringLiteral("화면비율"), 1);
    FixScreenSize = ini->ReadBool(kOutput, QStringLiteral("화면크기 고정"), false);
    RepeatFiles = ini->ReadBool(kFilePlay, QStringLiteral("반복 재생"), false);
  }

  // Every entry stays, also one whose file cannot be reached now (a share
  // that is offline): the player skips it, and saving keeps it.
  PlayFiles.clear();
  // Entries are read by index from 0 up to the counted number; an empty value is dropped, not kept
  // as an empty entry.
  const int files = data_.CountPanelOptions(kPlayFile + QLatin1Char('%'), data_.GetPanelKey());
  for (int i = 0; i < files; ++i) {
    const QString path = data_.GetPanelOption(Indexed(kPlayFile, i), QString());
    if (!path.isEmpty()) PlayFiles.append(path);
  }
  PlayFileDir = data_.GetPanelOption(kPlayDir, QString());

  // The options win over the INI copies, also when missing. A stored text
  // that is not a number costs only its own key.
  const auto number = [this](const QString& key, int def) {
    try {
      // Only EConvertError is caught here; anything else thrown reaches the caller.
      return data_.GetPanelOptionNumber(key, def);
    } catch (const EConvertError& e) {
      qWarning("ZnConfig: %s; the default %d is used", e.what(), def);
      return def;
    }
  };
  // True only for the exact text "1"; a missing key gives false.
  const auto flag = [this](const QString& key) { return data_.GetPanelOption(key, QString()) == QLatin1String("1"); };
  LastMedia = number(QStringLiteral("LASTMEDIA"), 0);
  // This key must stay spelled as SaveState writes it, or the stored ratio is never found.
  ScreenRatio = number(QStringLiteral("SCREENRATION"), 1);
  FixScreenSize = flag(QStringLiteral("FIXSCREENSIZE"));
  LastVideoSource = data_.GetPanelOption(QStringLiteral("LASTVIDEOSOURCE"), QStringLiteral("TV"));
  LastAnalogSource = number(QStringLiteral("LASTANALOGVIDEOSOURCE"), 1);
  LastFrameworkSource = number(QStringLiteral("LASTFRAMEWORKSOURCE"), 0);
  const QString tuner = data_.GetPanelOption(QStringLiteral("TUNERINPUTTYPE"), QString());
  // A missing tuner option counts as antenna input, as does "1"; any other text means not antenna.
  AntennaInput = tuner.isEmpty() || tuner == QLatin1String("1");
  TunerDigitalMode = flag(QStringLiteral("ISTUNERDIGITALMODE"));
  LastChannel = number(QStringLiteral("LASTCHANNEL"), 11);
  RepeatFiles = flag(QStringLiteral("REPEATFILE"));
}

void TZnConfig::SaveState() {
  if (const std::unique_ptr<TIniFile> ini = OpenIni()) {
    ini->WriteInteger(kLastState, QStringLiteral("미디어 종류"), LastMedia);
    ini->WriteString(kLastState, QStringLiteral("입력모드"), LastVideoSource);
    ini->WriteInteger(kLastState, QStringLiteral("아날로그입력모드"), LastAnalogSource);
    ini->WriteInteger(kLastState, QStringLiteral("프레임웍입력모드"), LastFrameworkSource);
    ini->WriteBool(kLastState, QStringLiteral("안테나 입력"), AntennaInput);
    ini->WriteInteger(kLastState, QStringLiteral("TV채널"), LastChannel);
    ini->WriteInteger(kOutput, QStringLiteral("화면비율"), ScreenRatio);
    ini->WriteBool(kOutput, QStringLiteral("화면크기 고정"), FixScreenSize);
    ini->WriteBool(kFilePlay, QStringLiteral("반복 재생"), RepeatFiles);
  }

  const QString key = data_.GetPanelKey();
  // Old entries are deleted by index before the list is written, e.g. 5 stored and 3 now: indices
  // 0 to 4 are deleted and 0 to 2 written again.
  const int stored = data_.CountPanelOptions(kPlayFile + QLatin1Char('%'), key);
  for (int i = 0; i < stored; ++i) data_.DeletePanelOption(Indexed(kPlayFile, i), key);
  for (int i = 0; i < PlayFiles.size(); ++i) data_.SetPanelOption(Indexed(kPlayFile, i), PlayFiles[i], key);
  // Written even when empty, so a cleared folder replaces the stored one.
  data_.SetPanelOption(kPlayDir, PlayFileDir, key);

  data_.SetPanelOptionInt(QStringLiteral("LASTMEDIA"), LastMedia, key);
  data_.SetPanelOptionInt(QStringLiteral("SCREENRATION"), ScreenRatio, key);
  data_.SetPanelOptionBool(QStringLiteral("FIXSCREENSIZE"), FixScreenSize, key);
  data_.SetPanelOption(QStringLiteral("LASTVIDEOSOURCE"), LastVideoSource, key);
  data_.SetPanelOptionInt(QStringLiteral("LASTANALOGVIDEOSOURCE"), LastAnalogSource, key);
  data_.SetPanelOptionInt(QStringLiteral("LASTFRAMEWORKSOURCE"), LastFrameworkSource, key);
  data_.SetPanelOptionBool(QStringLiteral("TUNERINPUTTYPE"), AntennaInput, key);
  data_.SetPanelOptionBool(QStringLiteral("ISTUNERDIGITALMODE"), TunerDigitalMode, key);
  data_.SetPanelOptionInt(QStringLiteral("LASTCHANNEL"), LastChannel, key);
  data_.SetPanelOptionBool(QStringLiteral("REPEATFILE"), RepeatFiles, key);
}

// Returns the first entry with that source name, found by a linear scan; the pointer points into
// PictureSettings, so it must not be kept past LoadDevices, which clears the list.
const TZnProcValue* TZnConfig::FindPictureSetting(const QString& sourceName) const {
  for (const TZnProcValue& entry : PictureSettings)
    if (entry.SourceName == sourceName) return &entry;
  return nullptr;
}
