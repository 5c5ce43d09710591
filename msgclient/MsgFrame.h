#pragma once
// The frames of the clinic's message server, in its two layouts, and the call
// notice a doctor's program sends. Frames are CP949 bytes: every length and
// offset counts bytes (a Hangul syllable counts two).
#include <QByteArray>
#include <QString>
#include <optional>

namespace MsgFrame {

// Size of a fixed-layout frame without its data.
constexpr int kFixedOverhead = 72;

// A decimal number zero-padded to 4 characters, then cut to its first 4.
QByteArray FourDigits(int value);
// A new frame mark: 4 decimal digits of a random number 0 to 9998.
QByteArray RandomMark();

// Fixed-width layout: mark(4) command(4) sender(20) reserved(4) target(20)
// reserved(4) type(8) length(4) data(n) mark(4); text fields right-aligned
// and space-padded.
QByteArray BuildFixed(const QByteArray& mark, const QString& command, const QString& sender, const QString& target,
                      const QString& type, const QString& data);
// Length-prefixed layout: mark(4) id-or-command(4) type(4, written as it is)
// target length(4) target data length(4) data mark(4).
QByteArray BuildPrefixed(const QByteArray& mark, const QByteArray& idOrCommand, const QString& type,
                         const QString& target, const QString& data);
// The same with the type word's bytes as they are (a relayed frame keeps its
// width even when the bytes are no valid text).
QByteArray BuildPrefixedWithTypeBytes(const QByteArray& mark, const QByteArray& idOrCommand, const QByteArray& type,
                                      const QString& target, const QString& data);

struct TFrame {
  QByteArray Mark;
  QString Command;  // fixed: "SND", "INF", ...; prefixed: the id or "SEND"
  QString Sender;   // fixed layout only
  QString Target;
  QString Type;
  QString Data;
  QByteArray Raw;   // the frame's bytes as received
};

// The fixed-layout frame at offset; nothing when it is malformed (marks that
// differ, a length that is not a number, data shorter than announced).
// Text fields are trimmed of spaces.
std::optional<TFrame> ParseFixed(const QByteArray& bytes, qsizetype offset = 0);
// The length-prefixed frame at the start of bytes, its type word typeWidth
// bytes wide (4; 3 for "INF" and 8 for "TOOLCOML" as clients write them);
// nothing when malformed. Fields are not trimmed.
std::optional<TFrame> ParsePrefixed(const QByteArray& bytes, int typeWidth = 4);

// A call notice: the data of a "DB**" message announcing a patient call.
struct TCallNotice {
  QString Kind;     // "L" for a patient call
  QString Room;     // field 6: the calling room's PCID
  QString Patient;  // field 7: the patient's name
};
// Nothing when the data is shorter than 100 bytes.
std::optional<TCallNotice> ParseCallNotice(const QString& data);
// Kind + a two-digit number + seven 16-byte fields; the room in field 6 and
// the patient in field 7, the others blank.
QString BuildCallNotice(const QString& kind, const QString& room, const QString& patient);

}  // namespace MsgFrame
