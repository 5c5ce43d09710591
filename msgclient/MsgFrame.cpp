/*
 * Builds and parses the message client's frames in CP949 bytes. A fixed frame has fields padded to
 * set widths at set offsets. A prefixed frame gives the target and the data each a four-digit byte
 * length. Both kinds open and close with the same four-byte mark, and each parser rejects a frame
 * whose closing mark differs, whose length is not a number, or that the buffer cannot hold. Call
 * notices are strings whose fields sit at fixed byte positions.
 */
#include "msgclient/MsgFrame.h"

#include <QRandomGenerator>

#include "platform/Cp949.h"

namespace MsgFrame {

namespace {

// Right-aligned, space-padded to width (a longer text stays whole).
QByteArray Right(const QString& text, int width) { return Cp949::Encode(text).rightJustified(width, ' '); }

QString Field(const QByteArray& bytes, qsizetype offset, qsizetype length) {
  return Cp949::Decode(bytes.mid(offset, length)).trimmed();
}

bool ToInt(const QByteArray& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok && value >= 0;
}

}  // namespace

// Zero-padded, then cut to four characters: 7 gives "0007", and 12345 gives "1234".
QByteArray FourDigits(int value) { return QByteArray::number(value).rightJustified(4, '0').left(4); }

// The value is 0 to 9998, written as four digits.
QByteArray RandomMark() { return FourDigits(static_cast<int>(QRandomGenerator::global()->bounded(9999))); }

// Byte layout: mark 0–3, command 4–7, sender 8–27, spaces 28–31, target 32–51, spaces 52–55, type
// 56–63, body length 64–67, body from 68, then the mark again. Fields must fit their widths,
// because ParseFixed reads these exact offsets.
QByteArray BuildFixed(const QByteArray& mark, const QString& command, const QString& sender, const QString& target,
                      const QString& type, const QString& data) {
  const QByteArray body = Cp949::Encode(data);
  QByteArray frame;
  frame.reserve(kFixedOverhead + body.size());
  frame += mark;
  frame += Right(command, 4);
  frame += Right(sender, 20);
  frame += QByteArray(4, ' ');
  frame += Right(target, 20);
  frame += QByteArray(4, ' ');
  frame += Right(type, 8);
  frame += QByteArray::number(body.size()).rightJustified(4, ' ');
  frame += body;
  frame += mark;
  return frame;
}

QByteArray BuildPrefixed(const QByteArray& mark, const QByteArray& idOrCommand, const QString& type,
                         const QString& target, const QString& data) {
  return BuildPrefixedWithTypeBytes(mark, idOrCommand, Cp949::Encode(type), target, data);
}

QByteArray BuildPrefixedWithTypeBytes(const QByteArray& mark, const QByteArray& idOrCommand, const QByteArray& type,
                                      const QString& target, const QString& data) {
  const QByteArray t = Cp949::Encode(target), d = Cp949::Encode(data);
  // Lengths count encoded bytes, not characters, and FourDigits keeps only four digits.
  return mark + idOrCommand + type + FourDigits(static_cast<int>(t.size())) + t +
         FourDigits(static_cast<int>(d.size())) + d + mark;
}

std::optional<TFrame> ParseFixed(const QByteArray& bytes, qsizetype offset) {
  // The 68 header bytes must be present. A blank length field counts as an empty body.
  if (offset + 68 > bytes.size()) return std::nullopt;
  const QByteArray lengthField = bytes.mid(offset + 64, 4).trimmed();
  int length = 0;
  if (!lengthField.isEmpty() && !ToInt(lengthField, length)) return std::nullopt;
  if (offset + kFixedOverhead + length > bytes.size()) return std::nullopt;
  TFrame f;
  f.Mark = bytes.mid(offset, 4);
  // With a body length of 5, the closing mark is expected at offset + 73.
  if (bytes.mid(offset + 68 + length, 4) != f.Mark) return std::nullopt;
  f.Command = Field(bytes, offset + 4, 4);
  f.Sender = Field(bytes, offset + 8, 20);
  f.Target = Field(bytes, offset + 32, 20);
  f.Type = Field(bytes, offset + 56, 8);
  f.Data = Cp949::Decode(bytes.mid(offset + 68, length));
  f.Raw = bytes.mid(offset, kFixedOverhead + length);
  return f;
}

std::optional<TFrame> ParsePrefixed(const QByteArray& bytes, int typeWidth) {
  // The type follows the four-byte mark and the four-byte command, and its width is not in the
  // frame. With typeWidth 8, the target length sits at bytes 16–19.
  const qsizetype t0 = 8 + typeWidth;
  int targetLength = 0, dataLength = 0;
  // ToInt rejects non-numeric and negative lengths, so every offset derived below stays within
  // what the size checks covered.
  if (bytes.size() < t0 + 4 || !ToInt(bytes.mid(t0, 4), targetLength)) return std::nullopt;
  const qsizetype d0 = t0 + 4 + targetLength;
  if (bytes.size() < d0 + 4 || !ToInt(bytes.mid(d0, 4), dataLength)) return std::nullopt;
  const qsizetype size = d0 + 4 + dataLength + 4;
  if (bytes.size() < size) return std::nullopt;
  TFrame f;
  f.Mark = bytes.left(4);
  if (bytes.mid(size - 4, 4) != f.Mark) return std::nullopt;
  f.Command = QString::fromLatin1(bytes.mid(4, 4));
  f.Type = Cp949::Decode(bytes.mid(8, typeWidth));
  f.Target = Cp949::Decode(bytes.mid(t0 + 4, targetLength));
  f.Data = Cp949::Decode(bytes.mid(d0 + 4, dataLength));
  f.Raw = bytes.left(size);
  return f;
}

std::optional<TCallNotice> ParseCallNotice(const QString& data) {
  const QByteArray bytes = Cp949::Encode(data);
  // Positions are counted in encoded bytes, so a double-byte character takes two positions.
  if (bytes.size() < 100) return std::nullopt;
  // 1-based character positions 1, 84 and 100.
  return TCallNotice{Cp949::Decode(bytes.left(1)), Field(bytes, 83, 16), Field(bytes, 99, 16)};
}

QString BuildCallNotice(const QString& kind, const QString& room, const QString& patient) {
  const auto field = [](const QString& text) {
    return Cp949::Encode(Cp949::TruncateBytes(text, 16)).leftJustified(16, ' ');
  };
  // Layout: one kind byte, "01", five blank 16-byte fields, then room and patient at 16 bytes
  // each. That puts room at byte 83 and patient at byte 99, where ParseCallNotice reads them.
  QByteArray notice = Cp949::Encode(kind).left(1) + "01";
  for (int i = 1; i <= 5; ++i) notice += field(QString());
  notice += field(room) + field(patient);
  return Cp949::Decode(notice);
}

}  // namespace MsgFrame
