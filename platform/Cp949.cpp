#include "platform/Cp949.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

// One iconv descriptor per thread and direction: iconv_t is not thread-safe
// and opening one per call is costly for the many short texts we convert.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; returns the number of input bytes consumed.
  // On an invalid or unconvertible sequence errorCode is set to EILSEQ, on a
  // truncated one at the end to EINVAL.
  size_t Step(const char* in, size_t inLen, QByteArray& out, int& errorCode) {
    errorCode = 0;
    const char* src = in;
    size_t srcLeft = inLen;
    while (srcLeft > 0) {
      const qsizetype used = out.size();
      const size_t room = srcLeft * 2 + 16;
      out.resize(used + static_cast<qsizetype>(room));
      char* dst = out.data() + used;
      size_t dstLeft = room;
      const size_t rc = iconv(cd_, const_cast<char**>(&src), &srcLeft, &dst, &dstLeft);
      const int err = errno;
      out.resize(used + static_cast<qsizetype>(room - dstLeft));
      if (rc != static_cast<size_t>(-1)) break;
      if (err == E2BIG) continue;
      errorCode = err;
      break;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    return inLen - srcLeft;
  }

 private:
  iconv_t cd_;
};

Converter& Encoder() {
  thread_local Converter c("CP949", "UTF-8");
  return c;
}

Converter& Decoder() {
  thread_local Converter c("UTF-8", "CP949");
  return c;
}

// Length of the UTF-8 sequence that starts with lead (at least 1).
int Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// Whether lead/trail have the shape of a CP949 double-byte character. Such a
// pair that has no mapping is one bad character; otherwise only the lead
// byte is bad and the next byte is read on its own.
bool IsDoubleByteShape(unsigned char lead, unsigned char trail) {
  if (lead < 0x81 || lead > 0xFE) return false;
  if (lead <= 0xC6) {
    return (trail >= 0x41 && trail <= 0x5A) || (trail >= 0x61 && trail <= 0x7A) ||
           (trail >= 0x81 && trail <= 0xFE);
  }
  return trail >= 0xA1 && trail <= 0xFE;
}

}  // namespace

namespace Cp949 {

QByteArray Encode(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size());
  Converter& conv = Encoder();
  if (!conv.ok()) {
    // No CP949 converter: keep ASCII, everything else is unrepresentable.
    for (const QChar c : text) {
      if (c.isLowSurrogate()) continue;
      out.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
    }
    return out;
  }
  const char* p = utf8.constData();
  size_t left = static_cast<size_t>(utf8.size());
  while (left > 0) {
    int err = 0;
    const size_t used = conv.Step(p, left, out, err);
    p += used;
    left -= used;
    if (err == 0) break;
    // Skip the character CP949 cannot hold.
    out.append('?');
    const size_t skip = std::min<size_t>(Utf8SequenceLength(static_cast<unsigned char>(*p)), left);
    p += skip;
    left -= skip;
  }
  return out;
}

QString Decode(const QByteArray& bytes) {
  Converter& conv = Decoder();
  QByteArray utf8;
  utf8.reserve(bytes.size() * 3 / 2 + 4);
  static const QByteArray kReplacement = QStringLiteral("\uFFFD").toUtf8();
  const char* p = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    int err = 0;
    if (conv.ok()) {
      const size_t used = conv.Step(p, left, utf8, err);
      p += used;
      left -= used;
      if (err == 0) break;
    } else {
      // No converter: only ASCII is readable.
      while (left > 0 && static_cast<unsigned char>(*p) < 0x80) {
        utf8.append(*p++);
        --left;
      }
      if (left == 0) break;
    }
    utf8.append(kReplacement);
    size_t skip = 1;
    if (left >= 2 &&
        IsDoubleByteShape(static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1])))
      skip = 2;
    p += skip;
    left -= skip;
  }
  return QString::fromUtf8(utf8);
}

int ByteLength(const QString& text) {
  bool ascii = true;
  for (const QChar c : text) {
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return static_cast<int>(text.size());
  return static_cast<int>(Encode(text).size());
}

QString TruncateBytes(const QString& text, int maxBytes) {
  if (maxBytes <= 0) return QString();
  int total = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype charLen = 1;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
      charLen = 2;
    int bytes = 1;
    if (text.at(i).unicode() >= 0x80) bytes = static_cast<int>(Encode(text.mid(i, charLen)).size());
    if (total + bytes > maxBytes) break;
    total += bytes;
    i += charLen;
  }
  return text.left(i);
}

bool IsValidUtf8(const QByteArray& bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;   // overlong
      if (c == 0xED) hi = 0x9F;   // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;   // overlong
      if (c == 0xF4) hi = 0x8F;   // above U+10FFFF
    } else {
      return false;
    }
    if (i + len > n) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (int k = 2; k < len; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

}  // namespace Cp949
