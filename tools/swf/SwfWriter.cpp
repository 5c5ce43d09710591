#include "tools/swf/SwfWriter.h"

#include <algorithm>

#include <QSaveFile>

namespace {

// Bit fields of the header's frame rectangle, most significant bit first.
class TBitWriter {
 public:
  void Put(quint32 value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      current_ = quint8((current_ << 1) | ((value >> i) & 1));
      if (++used_ == 8) Flush();
    }
  }
  QByteArray Bytes() {
    if (used_) {
      current_ = quint8(current_ << (8 - used_));
      Flush();
    }
    return bytes_;
  }

 private:
  void Flush() {
    bytes_.append(char(current_));
    current_ = 0;
    used_ = 0;
  }
  QByteArray bytes_;
  quint8 current_ = 0;
  int used_ = 0;
};

void PutU16(QByteArray& out, quint32 v) {
  out.append(char(v & 0xff));
  out.append(char((v >> 8) & 0xff));
}

void PutU32(QByteArray& out, quint32 v) {
  PutU16(out, v & 0xffff);
  PutU16(out, v >> 16);
}

// A tag with a short header (body shorter than 63 bytes).
void PutTag(QByteArray& out, int code, const QByteArray& body) {
  PutU16(out, quint32(code << 6) | quint32(body.size()));
  out.append(body);
}

}  // namespace

QByteArray SwfBytes(const TSwfMovie& movie) {
  constexpr int kTwips = 20;
  const quint32 width = quint32(qBound(1, movie.Width, 65535) * kTwips);
  const quint32 height = quint32(qBound(1, movie.Height, 65535) * kTwips);
  // Signed fields: the bits of the larger side and a sign bit.
  int bits = 1;
  while ((std::max(width, height) >> (bits - 1)) != 0) ++bits;
  TBitWriter rect;
  rect.Put(bits, 5);
  rect.Put(0, bits);
  rect.Put(width, bits);
  rect.Put(0, bits);
  rect.Put(height, bits);

  QByteArray body = rect.Bytes();
  PutU16(body, quint32(qBound(0.0, movie.FrameRate, 255.0) * 256));  // 8.8 fixed point
  PutU16(body, quint32(qBound(1, movie.Frames, 65535)));
  PutTag(body, 69, QByteArray(4, '\0'));  // FileAttributes: no flags
  QByteArray colour;
  colour.append(char(movie.Background.red()));
  colour.append(char(movie.Background.green()));
  colour.append(char(movie.Background.blue()));
  PutTag(body, 9, colour);  // SetBackgroundColor
  for (int i = 0; i < qBound(1, movie.Frames, 65535); ++i) PutTag(body, 1, {});  // ShowFrame
  PutTag(body, 0, {});  // End

  QByteArray file("FWS");
  file.append(char(8));
  PutU32(file, quint32(8 + body.size()));
  return file + body;
}

bool WriteSwf(const QString& path, const TSwfMovie& movie) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(SwfBytes(movie));
  return file.commit();
}
