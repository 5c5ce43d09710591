// voicegen OUTDIR
//
// Writes the panel's voice folder ("Wave"): the call chime, a short
// silence, one file per Hangul syllable of the KS X 1001 set (the syllables
// a patient's name can be spelled with on the clinic's CP949 systems) and
// one "... please come to ..." phrase per destination. The speech comes from
// espeak-ng's Korean voice through its C library, all in this one process.
//
// A file that already exists in OUTDIR (any letter case) is never replaced:
// a recorded voice pack installed by the clinic always wins over the
// synthesized one.

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <iconv.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<int16_t>;

// ---------------------------------------------------------------- WAV files

void PutLe16(QByteArray& out, uint16_t v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}

void PutLe32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// A canonical 44-byte-header RIFF WAVE file: PCM, 16-bit, mono.
QByteArray WavBytes(const Samples& samples, int rate) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  QByteArray out;
  out.reserve(int(44 + dataBytes));
  out.append("RIFF");
  PutLe32(out, 36 + dataBytes);
  out.append("WAVE");
  out.append("fmt ");
  PutLe32(out, 16);
  PutLe16(out, 1);  // PCM
  PutLe16(out, 1);  // mono
  PutLe32(out, uint32_t(rate));
  PutLe32(out, uint32_t(rate) * 2);  // bytes per second
  PutLe16(out, 2);                   // block align
  PutLe16(out, 16);                  // bits per sample
  out.append("data");
  PutLe32(out, dataBytes);
  for (int16_t s : samples) PutLe16(out, uint16_t(s));
  return out;
}

// Written through a temporary file and renamed, so an interrupted run never
// leaves a truncated file behind that a later run would then keep.
bool WriteWav(const QString& path, const Samples& samples, int rate) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = WavBytes(samples, rate);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// ------------------------------------------------------- generated sounds

// Two soft sine tones, low then high, each with a short attack and a
// bell-like decay, so the chime gets attention without startling anyone.
Samples Chime(int rate) {
  const double tones[] = {660.0, 880.0};
  const double toneSeconds = 0.25;
  const double attackSeconds = 0.012;
  const double releaseSeconds = 0.04;
  const double peak = 0.40 * 32767.0;
  const int toneLen = int(std::lround(toneSeconds * rate));
  const int attack = int(std::lround(attackSeconds * rate));
  const int release = int(std::lround(releaseSeconds * rate));

  Samples out;
  out.reserve(size_t(toneLen) * 2 + size_t(rate / 20));
  for (double freq : tones) {
    for (int i = 0; i < toneLen; ++i) {
      const double t = double(i) / rate;
      double env = std::exp(-t * 4.0);  // gentle decay over the tone
      if (i < attack) env *= double(i) / attack;
      if (i >= toneLen - release) env *= double(toneLen - i) / release;
      const double v = std::sin(2.0 * std::numbers::pi * freq * t) * env;
      out.push_back(int16_t(std::lround(v * peak)));
    }
  }
  out.insert(out.end(), size_t(rate / 20), 0);  // 50 ms of quiet after it
  return out;
}

Samples Silence(int rate, double seconds) {
  return Samples(size_t(std::lround(seconds * rate)), 0);
}

// Cuts the silence espeak leaves before and after the speech, keeping a few
// milliseconds on each side with a short fade, so that syllables played one
// after another join tightly without clicks.
Samples Trim(const Samples& in, int rate) {
  const int threshold = 200;  // about 0.6% of full scale
  const auto loud = [&](int16_t s) { return std::abs(int(s)) > threshold; };
  const auto first = std::find_if(in.begin(), in.end(), loud);
  if (first == in.end()) return {};
  const auto last = std::find_if(in.rbegin(), in.rend(), loud).base();

  const ptrdiff_t lead = rate * 5 / 1000;   // 5 ms before the first sound
  const ptrdiff_t tail = rate * 15 / 1000;  // 15 ms after the last
  const ptrdiff_t begin = std::max<ptrdiff_t>(0, (first - in.begin()) - lead);
  const ptrdiff_t end =
      std::min<ptrdiff_t>(ptrdiff_t(in.size()), (last - in.begin()) + tail);
  Samples out(in.begin() + begin, in.begin() + end);

  const size_t fadeIn = std::min(size_t(lead), out.size());
  for (size_t i = 0; i < fadeIn; ++i)
    out[i] = int16_t(out[i] * double(i) / double(fadeIn));
  const size_t fadeOut = std::min(size_t(tail), out.size());
  for (size_t i = 0; i < fadeOut; ++i) {
    int16_t& s = out[out.size() - 1 - i];
    s = int16_t(s * double(i) / double(fadeOut));
  }
  return out;
}

// ------------------------------------------------------------------ espeak

Samples* g_collect = nullptr;

int CollectSamples(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0 && g_collect) g_collect->insert(g_collect->end(), wav, wav + count);
  return 0;
}

QString StatusText(espeak_ng_STATUS status) {
  char buffer[512] = {};
  espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
  return QString::fromLocal8Bit(buffer);
}

// Starts espeak-ng in synchronous mode with the Korean voice. Returns the
// sample rate, or nothing after printing why it could not start.
std::optional<int> StartEspeak() {
  espeak_ng_InitializePath(nullptr);  // default data folder, or ESPEAK_DATA_PATH
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  if (status != ENS_OK) {
    std::fprintf(stderr,
                 "voicegen: espeak-ng data not found or unusable (%s).\n"
                 "voicegen: install the espeak-ng-data package or set "
                 "ESPEAK_DATA_PATH to the folder holding espeak-ng-data.\n",
                 qPrintable(StatusText(status)));
    espeak_ng_PrintStatusCodeMessage(status, stderr, context);
    espeak_ng_ClearErrorContext(&context);
    return std::nullopt;
  }
  status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  if (status != ENS_OK) {
    std::fprintf(stderr, "voicegen: espeak-ng output setup failed: %s\n",
                 qPrintable(StatusText(status)));
    return std::nullopt;
  }
  espeak_SetSynthCallback(CollectSamples);
  status = espeak_ng_SetVoiceByName("ko");
  if (status != ENS_OK) {
    std::fprintf(stderr, "voicegen: espeak-ng has no Korean voice \"ko\": %s\n",
                 qPrintable(StatusText(status)));
    return std::nullopt;
  }
  // Slightly below full volume: at 100 a few phrases clip inside espeak.
  espeak_ng_SetParameter(espeakVOLUME, 80, 0);
  const int rate = espeak_ng_GetSampleRate();
  if (rate <= 0) {
    std::fprintf(stderr, "voicegen: espeak-ng reported no sample rate\n");
    return std::nullopt;
  }
  return rate;
}

// Syllables are spoken at espeak's normal rate so that a name joined from
// them flows; the request phrases a little slower, to be calm and clear.
constexpr int kSyllableRate = espeakRATE_NORMAL;
constexpr int kPhraseRate = 160;

std::optional<Samples> Speak(const QString& text, int wordsPerMinute) {
  espeak_ng_SetParameter(espeakRATE, wordsPerMinute, 0);
  const QByteArray utf8 = text.toUtf8();
  Samples samples;
  g_collect = &samples;
  const espeak_ng_STATUS status =
      espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                           espeakCHARS_UTF8, nullptr, nullptr);
  g_collect = nullptr;
  if (status != ENS_OK) {
    std::fprintf(stderr, "voicegen: espeak-ng could not speak \"%s\": %s\n",
                 utf8.constData(), qPrintable(StatusText(status)));
    return std::nullopt;
  }
  return samples;
}

// ------------------------------------------------------------ the syllables

struct Syllable {
  QString text;      // the syllable to speak
  QString fileName;  // e.g. "C8A00B.wav" for CP949 bytes C8 AB
};

// The KS X 1001 Hangul block: lead bytes B0..C8, trail bytes A1..FE in
// CP949, 2,350 syllables. Each byte pair is decoded with the C library's
// CP949 converter. The file name is the pair as four hex digits with "00"
// put before the last one: C8 AB -> "C8A" "00" "B".
std::optional<std::vector<Syllable>> KsHangulSyllables() {
  iconv_t cd = iconv_open("UTF-8", "CP949");
  if (cd == iconv_t(-1)) {
    std::fprintf(stderr, "voicegen: the C library has no CP949 converter\n");
    return std::nullopt;
  }
  std::vector<Syllable> out;
  out.reserve(2350);
  for (int lead = 0xB0; lead <= 0xC8; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      char in[2] = {char(lead), char(trail)};
      char utf8[8] = {};
      char* inPtr = in;
      char* outPtr = utf8;
      size_t inLeft = 2;
      size_t outLeft = sizeof utf8 - 1;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0) {
        std::fprintf(stderr, "voicegen: cannot decode CP949 %02X %02X\n", lead, trail);
        iconv_close(cd);
        return std::nullopt;
      }
      const QString text = QString::fromUtf8(utf8, outPtr - utf8);
      const char16_t u = text.size() == 1 ? text.at(0).unicode() : 0;
      if (u < 0xAC00 || u > 0xD7A3) {
        std::fprintf(stderr, "voicegen: CP949 %02X %02X is not a Hangul syllable\n", lead,
                     trail);
        iconv_close(cd);
        return std::nullopt;
      }
      const QString hex = QStringLiteral("%1%2")
                              .arg(lead, 2, 16, QLatin1Char('0'))
                              .arg(trail, 2, 16, QLatin1Char('0'))
                              .toUpper();
      out.push_back({text, hex.left(3) + QStringLiteral("00") + hex.right(1) +
                               QStringLiteral(".wav")});
    }
  }
  iconv_close(cd);
  return out;
}

// ---------------------------------------------------------- the destinations

struct Destination {
  const char* spoken;    // how the destination is read out (digits as words)
  const char* fileName;  // the panel looks the phrase up by this name
};

// In the panel's destination-index order (0..30).
const Destination kDestinations[] = {
    {"진료실", "004.WAV"},          {"일 진료실", "005.WAV"},
    {"이 진료실", "006.WAV"},       {"삼 진료실", "007.WAV"},
    {"사 진료실", "008.WAV"},       {"오 진료실", "009.WAV"},
    {"내과 진료실", "010.WAV"},     {"소아과 진료실", "011.WAV"},
    {"정형외과 진료실", "012.WAV"}, {"가정의학과 진료실", "013.WAV"},
    {"안과 진료실", "014.WAV"},     {"피부과 진료실", "015.WAV"},
    {"산부인과 진료실", "016.WAV"}, {"외과 진료실", "017.WAV"},
    {"일반외과 진료실", "018.WAV"}, {"이비인후과 진료실", "019.WAV"},
    {"성형외과 진료실", "020.WAV"}, {"방사선과 진료실", "021.WAV"},
    {"검사실", "023.WAV"},          {"물리치료실", "024.WAV"},
    {"방사선실", "025.WAV"},        {"원무과", "026.WAV"},
    {"접수실", "027.WAV"},          {"수납실", "028.WAV"},
    {"주사실", "029.WAV"},          {"초음파실", "030.WAV"},
    {"내시경실", "031.WAV"},        {"처치실", "032.WAV"},
    {"검진실", "033.WAV"},          {"임상병리실", "034.WAV"},
    {"약제실", "035.WAV"},
};

// "로" follows a syllable with no final consonant or with final ㄹ,
// "으로" follows any other final consonant.
QString DirectionParticle(const QString& place) {
  if (place.isEmpty()) return QStringLiteral("로");
  const char16_t last = place.back().unicode();
  if (last < 0xAC00 || last > 0xD7A3) return QStringLiteral("로");
  const int finalConsonant = (last - 0xAC00) % 28;
  return (finalConsonant == 0 || finalConsonant == 8) ? QStringLiteral("로")
                                                      : QStringLiteral("으로");
}

QString CallPhrase(const QString& place) {
  return place + DirectionParticle(place) + QStringLiteral(" 와 주세요.");
}

// -------------------------------------------------------------------- main

struct Job {
  QString fileName;
  QString text;     // text to speak; empty for the generated sounds
  bool chime = false;
  int wordsPerMinute = kSyllableRate;
};

int Run(const QString& outDir) {
  QElapsedTimer timer;
  timer.start();

  QDir dir(outDir);
  if (!dir.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "voicegen: cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  // Names already present, upper-cased: the clinic's Windows packs may
  // spell the same file in another letter case.
  QSet<QString> existing;
  for (const QString& name :
       dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    existing.insert(name.toUpper());

  const auto syllables = KsHangulSyllables();
  if (!syllables) return 1;

  std::vector<Job> jobs;
  jobs.push_back({QStringLiteral("start.wav"), {}, true});
  jobs.push_back({QStringLiteral("Blank.wav"), {}, false});
  for (const Syllable& s : *syllables) jobs.push_back({s.fileName, s.text, false});
  for (const Destination& d : kDestinations)
    jobs.push_back({QString::fromLatin1(d.fileName), CallPhrase(QString::fromUtf8(d.spoken)),
                    false, kPhraseRate});

  std::vector<const Job*> todo;
  for (const Job& job : jobs)
    if (!existing.contains(job.fileName.toUpper())) todo.push_back(&job);
  const size_t kept = jobs.size() - todo.size();

  // espeak is only needed when something is missing: a complete recorded
  // pack needs no synthesizer at all.
  std::optional<int> rate = 22050;
  if (!todo.empty()) {
    rate = StartEspeak();
    if (!rate) return 2;
  }

  size_t written = 0;
  qint64 bytes = 0;
  for (const Job* job : todo) {
    Samples samples;
    if (job->chime) {
      samples = Chime(*rate);
    } else if (job->text.isEmpty()) {
      samples = Silence(*rate, 0.15);
    } else {
      const auto spoken = Speak(job->text, job->wordsPerMinute);
      if (!spoken) return 1;
      samples = Trim(*spoken, *rate);
      if (samples.empty()) {
        std::fprintf(stderr, "voicegen: espeak-ng produced only silence for \"%s\" (%s)\n",
                     qPrintable(job->text), qPrintable(job->fileName));
        return 1;
      }
    }
    const QString path = dir.filePath(job->fileName);
    if (!WriteWav(path, samples, *rate)) {
      std::fprintf(stderr, "voicegen: cannot write %s\n", qPrintable(path));
      return 1;
    }
    ++written;
    bytes += qint64(44 + samples.size() * 2);
  }
  if (!todo.empty()) espeak_ng_Terminate();

  std::printf("voicegen: %zu written (%.1f MB), %zu kept, %zu total in %s, %.1f s\n", written,
              double(bytes) / (1024.0 * 1024.0), kept, jobs.size(),
              qPrintable(QDir::toNativeSeparators(dir.absolutePath())),
              double(timer.elapsed()) / 1000.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || std::string(argv[1]) == "--help" ||
      std::string(argv[1]) == "-h") {
    std::fprintf(stderr,
                 "usage: voicegen OUTDIR\n"
                 "Writes the panel's voice files (chime, silence, 2,350 Hangul syllables,\n"
                 "31 destination phrases) into OUTDIR using espeak-ng's Korean voice.\n"
                 "Files already in OUTDIR (any letter case) are kept as they are.\n");
    return argc == 2 && argv[1][0] != '\0' ? 0 : 64;
  }
  return Run(QString::fromLocal8Bit(argv[1]));
}
