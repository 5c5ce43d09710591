/*
 * Loads the receiver library from an absolute folder path with QLibrary, looks up each of its
 * exports by name into a table of typed function pointers, and wraps every call so that a missing
 * library or export gives -1 instead of a call through null. Texts go to the library through
 * Cp949::Encode and come back through Cp949::Decode from fixed 256-byte buffers. Load fills the
 * table only after the library has loaded, and Unload clears it before unloading, so the table and
 * the library come and go together. A separate helper scores name similarity for picking a device,
 * and one global instance is created on first demand.
 */
#include "media/ZnMediaFrameWorkMapper.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <exception>

#include "platform/Cp949.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "tools/mediaframework/ZnMediaFramework.h"

// One pointer per export, null when not resolved.
struct TZnMediaFrameWorkMapper::TExports {
  // Each type comes from the header's declaration through decltype, so changing an export's
  // signature there also changes the pointer type here.
  decltype(&ZnMediaInitialize) Initialize = nullptr;
  decltype(&ZnMediaUninitialize) Uninitialize = nullptr;
  decltype(&ZnMediaGetDeviceCount) GetDeviceCount = nullptr;
  decltype(&ZnMediaGetDeviceInfoA) GetDeviceInfo = nullptr;
  decltype(&ZnMediaGetDeviceCountFromSource) GetDeviceCountFromSource = nullptr;
  decltype(&ZnMediaGetDeviceInfoFromSourceA) GetDeviceInfoFromSource = nullptr;
  decltype(&ZnMediaSetSourceA) SetSource = nullptr;
  decltype(&ZnMediaStart) Start = nullptr;
  decltype(&ZnMediaPause) Pause = nullptr;
  decltype(&ZnMediaStop) Stop = nullptr;
  decltype(&ZnMediaGetVolume) GetVolume = nullptr;
  decltype(&ZnMediaSetVolume) SetVolume = nullptr;
  decltype(&ZnMediaChangeChannel) ChangeChannel = nullptr;
  decltype(&ZnMediaGetCurrentChannel) GetCurrentChannel = nullptr;
  decltype(&ZnMediaChannelUp) ChannelUp = nullptr;
  decltype(&ZnMediaChannelDown) ChannelDown = nullptr;
  decltype(&ZnMediaScanChannel) ScanChannel = nullptr;
  decltype(&ZnMediaGetChannelCount) GetChannelCount = nullptr;
  decltype(&ZnMediaGetChannelInfoA) GetChannelInfo = nullptr;
  decltype(&ZnMediaResizeFromWindow) ResizeFromWindow = nullptr;
};

namespace {

// Set only by EnsureMediaFrameWorkMapper; MediaFrameWorkMapper just reads it, so it returns null
// until that first call.
TZnMediaFrameWorkMapper* g_mapper = nullptr;

template <typename T>
void Resolve(QLibrary& library, const char* name, T& pointer) {
  // QLibrary::resolve gives null for a symbol it cannot find, so a missing export leaves its
  // pointer null and its wrapper returns -1.
  pointer = reinterpret_cast<T>(library.resolve(name));
}

// Longest common runs of a[s1, e1) and b[s2, e2), recursively on both sides
// of the longest one (the earliest of equally long runs wins).
int CommonLength(const QString& a, int s1, int e1, const QString& b, int s2, int e2) {
  // An empty range on either side ends the recursion with no matches.
  if (s1 >= e1 || s2 >= e2) return 0;
  int best = 0, bestI = 0, bestJ = 0;
  // Tries every pair of start positions and extends each run as far as it goes. Only a strictly
  // longer run replaces the best one, which keeps the earliest of equally long runs.
  for (int i = s1; i < e1; ++i) {
    for (int j = s2; j < e2; ++j) {
      int k = 0;
      while (i + k < e1 && j + k < e2 && a[i + k] == b[j + k]) ++k;
      if (k > best) {
        best = k;
        bestI = i;
        bestJ = j;
      }
    }
  }
  if (best == 0) return 0;
  // Counts the run, then matches what lies to its right in both texts and what lies to its left,
  // never across it. Example for ABCD and ABXD: the run AB counts 2, the right parts CD and XD
  // share D for 1, the left parts are empty, so the total is 3.
  return best + CommonLength(a, bestI + best, e1, b, bestJ + best, e2) + CommonLength(a, s1, bestI, b, s2, bestJ);
}

}  // namespace

// Only the bare name; Load joins it to the absolute folder.
QString TZnMediaFrameWorkMapper::LibraryFileName() { return QStringLiteral("libNorvel.Framework.Media.so"); }

// Delegates with the folder given by Folders::Executable.
TZnMediaFrameWorkMapper::TZnMediaFrameWorkMapper() : TZnMediaFrameWorkMapper(Folders::Executable()) {}

// folder_ is kept for Reload. exports_ must be built before Load runs, because Load writes the
// resolved pointers into it.
TZnMediaFrameWorkMapper::TZnMediaFrameWorkMapper(const QString& folder)
    : folder_(folder), exports_(std::make_unique<TExports>()) {
  Load(folder);
}

bool TZnMediaFrameWorkMapper::Reload() {
  // While a library is held, nothing is reloaded and the result is simply true; otherwise Load
  // runs again and may show the missing-library message again.
  if (!library_) Load(folder_);
  return Loaded();
}

TZnMediaFrameWorkMapper::~TZnMediaFrameWorkMapper() = default;

void TZnMediaFrameWorkMapper::Load(const QString& folder) {
  // Only an absolute path reaches the loader: a bare or relative name would
  // let the dynamic linker or the current directory choose the file.
  const QString path = QDir::isAbsolutePath(folder) ? QDir(folder).absoluteFilePath(LibraryFileName()) : QString();
  // A relative folder gives an empty path above and takes the same branch as a file that isn't
  // there.
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    ShowMessageBox(QStringLiteral("Norvel.Framework.Media.dll이 존재하지 않습니다."));
    return;
  }
  // Held in a local until load succeeds, so on failure it is destroyed here and library_ stays
  // null, which keeps Loaded() false and every pointer null.
  auto library = std::make_unique<QLibrary>(path);
  if (!library->load()) {
    qWarning("Receiver library %s: %s", qPrintable(path), qPrintable(library->errorString()));
    return;
  }
  library_ = std::move(library);
  QLibrary& l = *library_;
  TExports& x = *exports_;
  // Reached only when library_ was null before, when every pointer is still null from construction
  // or from Unload; each Resolve overwrites one field.
  Resolve(l, "ZnMediaInitialize", x.Initialize);
  Resolve(l, "ZnMediaUninitialize", x.Uninitialize);
  Resolve(l, "ZnMediaGetDeviceCount", x.GetDeviceCount);
  Resolve(l, "ZnMediaGetDeviceInfoA", x.GetDeviceInfo);
  Resolve(l, "ZnMediaGetDeviceCountFromSource", x.GetDeviceCountFromSource);
  Resolve(l, "ZnMediaGetDeviceInfoFromSourceA", x.GetDeviceInfoFromSource);
  Resolve(l, "ZnMediaSetSourceA", x.SetSource);
  Resolve(l, "ZnMediaStart", x.Start);
  Resolve(l, "ZnMediaPause", x.Pause);
  Resolve(l, "ZnMediaStop", x.Stop);
  Resolve(l, "ZnMediaGetVolume", x.GetVolume);
  Resolve(l, "ZnMediaSetVolume", x.SetVolume);
  Resolve(l, "ZnMediaChangeChannel", x.ChangeChannel);
  Resolve(l, "ZnMediaGetCurrentChannel", x.GetCurrentChannel);
  Resolve(l, "ZnMediaChannelUp", x.ChannelUp);
  Resolve(l, "ZnMediaChannelDown", x.ChannelDown);
  Resolve(l, "ZnMediaScanChannel", x.ScanChannel);
  Resolve(l, "ZnMediaGetChannelCount", x.GetChannelCount);
  Resolve(l, "ZnMediaGetChannelInfoA", x.GetChannelInfo);
  Resolve(l, "ZnMediaResizeFromWindow", x.ResizeFromWindow);
}

bool TZnMediaFrameWorkMapper::Loaded() const { return library_ != nullptr; }

void TZnMediaFrameWorkMapper::Unload() {
  // A second Unload finds library_ null and does nothing.
  if (!library_) return;
  // Runs while the pointers are still set; it gives -1 without effect when the export was not
  // found.
  Uninitialize();
  // The pointers go with the library: later calls return -1 instead of
  // jumping into unmapped code.
  *exports_ = TExports{};
  library_->unload();
  library_.reset();
}

int TZnMediaFrameWorkMapper::Initialize(quintptr handle) {
  // Stored before the call, and stored even when the export is missing.
  LastWindow = handle;
  return exports_->Initialize ? exports_->Initialize(handle) : -1;
}

int TZnMediaFrameWorkMapper::Uninitialize() { return exports_->Uninitialize ? exports_->Uninitialize() : -1; }

int TZnMediaFrameWorkMapper::DeviceCount(int source) {
  return exports_->GetDeviceCountFromSource ? exports_->GetDeviceCountFromSource(source) : -1;
}

int TZnMediaFrameWorkMapper::DeviceInfo(int source, int index, QString& info, QString& name) {
  info.clear();
  name.clear();
  // Both texts are already cleared, so a missing export leaves them empty.
  if (!exports_->GetDeviceInfoFromSource) return -1;
  // Zero-filled and offered as 255 bytes, so the last byte stays a terminator even when the
  // library fills its whole limit; a library that writes nothing leaves info empty.
  char buffer[256] = {};
  // The cast keeps only the low byte of source, so 262 becomes 6.
  const char* result = exports_->GetDeviceInfoFromSource(static_cast<uint8_t>(source), index, buffer, 255);
  info = Cp949::Decode(QByteArray(buffer));
  // A null result pointer gives an empty name. Once the export exists, the function returns 0
  // whatever the call produced.
  name = Cp949::Decode(QByteArray(result ? result : ""));
  return 0;
}

int TZnMediaFrameWorkMapper::SetSource(int source, const QString& deviceName) {
  if (!exports_->SetSource) return -1;
  // The encoded bytes live until the function returns, so the pointer passed below stays valid for
  // the whole call.
  const QByteArray name = Cp949::Encode(deviceName);
  return exports_->SetSource(static_cast<uint8_t>(source), name.constData());
}

int TZnMediaFrameWorkMapper::Start() { return exports_->Start ? exports_->Start() : -1; }

int TZnMediaFrameWorkMapper::Stop() { return exports_->Stop ? exports_->Stop() : -1; }

int TZnMediaFrameWorkMapper::GetVolume() { return exports_->GetVolume ? exports_->GetVolume() : -1; }

int TZnMediaFrameWorkMapper::SetVolume(int volume) { return exports_->SetVolume ? exports_->SetVolume(volume) : -1; }

int TZnMediaFrameWorkMapper::ChangeChannel(int channel) {
  if (!exports_->ChangeChannel) return -1;
  try {
    // Any C++ exception thrown out of the call is caught below and turned into -1.
    return exports_->ChangeChannel(channel);
  } catch (...) {
    return -1;
  }
}

int TZnMediaFrameWorkMapper::CurrentChannel() {
  return exports_->GetCurrentChannel ? exports_->GetCurrentChannel() : -1;
}

int TZnMediaFrameWorkMapper::ScanChannels(int source) {
  return exports_->ScanChannel ? exports_->ScanChannel(static_cast<uint8_t>(source), -1, -1, 0) : -1;
}

int TZnMediaFrameWorkMapper::ChannelCount() { return exports_->GetChannelCount ? exports_->GetChannelCount() : -1; }

int TZnMediaFrameWorkMapper::ChannelInfo(int index, QString* name) {
  if (name) name->clear();
  if (!exports_->GetChannelInfo) return -1;
  // Stays -1 when the library does not write a number. The call's own result is ignored, so -1 is
  // also the answer for an entry the library leaves unfilled.
  int32_t channel = -1;
  char buffer[256] = {};
  exports_->GetChannelInfo(index, &channel, buffer, 255);
  if (name) *name = Cp949::Decode(QByteArray(buffer));
  return channel;
}

int TZnMediaFrameWorkMapper::ResizeToWindow(quintptr handle) {
  return exports_->ResizeFromWindow ? exports_->ResizeFromWindow(handle) : -1;
}

QString TZnMediaFrameWorkMapper::FindBestDeviceMatch(const QString& name) {
  // A count of 0, or -1 from a missing library, skips the loop and returns an empty text.
  const int count = DeviceCount(6);
  double best = 0;
  QString info, device, bestDevice;
  for (int index = 0; index < count; ++index) {
    DeviceInfo(6, index, info, device);
    // Kept even when that name is empty.
    if (index == 0) bestDevice = device;  // the first one when none is alike
    if (device.isEmpty()) continue;
    const double score = NameSimilarity(device, name, false);
    // Strictly greater, so of equal scores the earlier device stays, and a score of 0 never
    // replaces the first device.
    if (score > best) {
      best = score;
      bestDevice = device;
    }
  }
  return bestDevice;
}

double TZnMediaFrameWorkMapper::NameSimilarity(const QString& a, const QString& b, bool caseSensitive) {
  const QString x = caseSensitive ? a : a.toUpper();
  const QString y = caseSensitive ? b : b.toUpper();
  // Equal texts score 100 before the empty check, so two empty names count as a full match.
  if (x == y) return 100;
  if (x.isEmpty() || y.isEmpty()) return 0;
  // Twice the matched characters over both lengths, in percent: ABCD and ABXD give 3 × 200 / 8 =
  // 75.
  return CommonLength(x, 0, x.size(), y, 0, y.size()) * 200.0 / (x.size() + y.size());
}

TZnMediaFrameWorkMapper* MediaFrameWorkMapper() { return g_mapper; }

TZnMediaFrameWorkMapper& EnsureMediaFrameWorkMapper() {
  // The first call builds the instance with the default constructor, so it loads from the
  // executable's folder; later calls return the same object.
  if (!g_mapper) g_mapper = new TZnMediaFrameWorkMapper;
  return *g_mapper;
}
