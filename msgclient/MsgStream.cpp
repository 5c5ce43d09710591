/*
 * Cuts the frames of one connection out of its byte stream, in either layout. The Cut functions
 * look only at the bytes at the start of what they are given and answer Complete with a size,
 * Incomplete, or Malformed with a reason. TMsgStream keeps received bytes in buffer_, with pos_
 * marking the first unprocessed byte, and calls Cut there. A complete frame is returned and passed
 * over; a malformed start is passed by one candidate at a time; an incomplete one stops the loop
 * until more bytes come. Skipped bytes build up in skipped_, with the first reason of the run, and
 * are reported as one piece.
 */
#include "msgclient/MsgStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "msgclient/MsgFrame.h"

namespace MsgFrame {

namespace {

// Only a Complete cut carries a size; the other two keep size 0 and width 4.
TCut Complete(qsizetype size, int typeWidth = 4) { return {ECut::Complete, size, typeWidth, ""}; }
TCut Incomplete() { return {ECut::Incomplete, 0, 4, ""}; }
TCut Malformed(const char* reason) { return {ECut::Malformed, 0, 4, reason}; }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

enum class EField { Ok, Short, Bad };

// Whether the bytes [offset, offset + length) are decimal digits; Short when
// those present are digits but the rest has not arrived.
EField Digits(const char* p, qsizetype n, qsizetype offset, int length) {
  // A byte that is present and not a digit gives Bad even when later bytes are missing, so a
  // broken field is rejected before the rest arrives.
  for (qsizetype i = offset; i < offset + length; ++i) {
    if (i >= n) return EField::Short;
    if (!IsDigit(p[i])) return EField::Bad;
  }
  return EField::Ok;
}

// Called only after Digits returned Ok for the same bytes, so all of them are present digits and a
// 4-wide value is at most 9999.
int Number(const char* p, qsizetype offset, int length) {
  int value = 0;
  for (qsizetype i = offset; i < offset + length; ++i) value = value * 10 + (p[i] - '0');
  return value;
}

// Length-prefixed layout after a type word of typeWidth bytes.
TCut CutPrefixedAfterType(const char* p, qsizetype n, int typeWidth) {
  // With width 4, target length "0003" and data length "0005", t0 = 12, d0 = 12 + 4 + 3 = 19 and
  // size = 19 + 4 + 5 + 4 = 32.
  const qsizetype t0 = 8 + typeWidth;
  switch (Digits(p, n, t0, 4)) {
    case EField::Bad: return Malformed("target length is not four digits");
    case EField::Short: return Incomplete();
    case EField::Ok: break;
  }
  const qsizetype d0 = t0 + 4 + Number(p, t0, 4);
  switch (Digits(p, n, d0, 4)) {
    case EField::Bad: return Malformed("data length is not four digits");
    case EField::Short: return Incomplete();
    case EField::Ok: break;
  }
  const qsizetype size = d0 + 4 + Number(p, d0, 4) + 4;
  if (n < size) return Incomplete();
  if (std::memcmp(p, p + size - 4, 4) != 0) return Malformed("closing mark differs from the opening mark");
  return Complete(size, typeWidth);
}

}  // namespace

TCut CutFixed(const char* p, qsizetype n) {
  switch (Digits(p, n, 0, 4)) {
    case EField::Bad: return Malformed("frame mark is not four digits");
    case EField::Short: return Incomplete();
    case EField::Ok: break;
  }
  // Only the header bytes received so far are checked, so a partial header can already be
  // rejected; 28..31 and 52..55 are the reserved fields.
  for (qsizetype i = 4; i < std::min<qsizetype>(n, 64); ++i) {
    if (static_cast<unsigned char>(p[i]) < 0x20) return Malformed("control byte in the header");
    if (((i >= 28 && i < 32) || (i >= 52 && i < 56)) && p[i] != ' ') return Malformed("reserved field is not blank");
  }
  // Right-aligned digits after spaces; all spaces mean 0.
  int length = 0;
  bool digits = false;
  // "  12" gives 12 and a size of 84; " 1 2" is malformed because a space after a digit is not
  // skipped; all spaces give a size of 72.
  for (qsizetype i = 64; i < 68; ++i) {
    if (i >= n) return Incomplete();
    if (p[i] == ' ' && !digits) continue;
    if (!IsDigit(p[i])) return Malformed("data length is not a number");
    digits = true;
    length = length * 10 + (p[i] - '0');
  }
  const qsizetype size = kFixedOverhead + length;
  if (n < size) return Incomplete();
  if (std::memcmp(p, p + 68 + length, 4) != 0) return Malformed("closing mark differs from the opening mark");
  return Complete(size);
}

TCut CutPrefixed(const char* p, qsizetype n) {
  switch (Digits(p, n, 0, 4)) {
    case EField::Bad: return Malformed("frame mark is not four digits");
    case EField::Short: return Incomplete();
    case EField::Ok: break;
  }
  // A partly received "SE" passes the byte-by-byte check and waits for the rest.
  switch (Digits(p, n, 4, 4)) {
    case EField::Short: return Incomplete();
    case EField::Ok: break;
    case EField::Bad:
      for (qsizetype i = 4; i < 8; ++i) {
        if (i >= n) return Incomplete();
        if (p[i] != "SEND"[i - 4]) return Malformed("command is neither a client id nor SEND");
      }
  }
  for (qsizetype i = 8; i < 12; ++i) {
    if (i >= n) return Incomplete();
    if (static_cast<unsigned char>(p[i]) < 0x20) return Malformed("control byte in the type word");
  }
  // The 4-byte reading is tried first; "INF" or "TOOLCOML" is tried only when the type bytes begin
  // with it. Incomplete wins when any reading could still complete; otherwise the 4-byte reason is
  // reported.
  const TCut four = CutPrefixedAfterType(p, n, 4);
  if (four.Kind == ECut::Complete) return four;
  bool waiting = four.Kind == ECut::Incomplete;
  for (const auto& [word, width] : {std::pair{"INF", 3}, std::pair{"TOOLCOML", 8}}) {
    if (n < 8 + width || std::memcmp(p + 8, word, width) != 0) continue;
    const TCut odd = CutPrefixedAfterType(p, n, width);
    if (odd.Kind == ECut::Complete) return odd;
    waiting = waiting || odd.Kind == ECut::Incomplete;
  }
  return waiting ? Incomplete() : four;
}

TCut Cut(TLayout layout, const char* p, qsizetype n) {
  return layout == TLayout::Fixed ? CutFixed(p, n) : CutPrefixed(p, n);
}

}  // namespace MsgFrame

namespace {

// The next position after pos that could start a frame: marks are digits.
qsizetype NextCandidate(const QByteArray& bytes, qsizetype pos) {
  // Always moves at least one byte, so the cutting loop progresses; returns the buffer size when
  // no digit follows.
  ++pos;
  while (pos < bytes.size() && !(bytes[pos] >= '0' && bytes[pos] <= '9')) ++pos;
  return pos;
}

}  // namespace

void TMsgStream::Append(const QByteArray& bytes) {
  // The consumed front is dropped once it is at least as long as the rest:
  // moving the rest costs no more than consuming the front did, so a stream
  // that arrives in small pieces behind a long incomplete frame stays linear.
  if (pos_ > 0 && pos_ >= buffer_.size() - pos_) {
    buffer_.remove(0, pos_);
    pos_ = 0;
  }
  buffer_ += bytes;
}

void TMsgStream::Clear() {
  buffer_.clear();
  pos_ = 0;
  skipped_ = 0;
}

void TMsgStream::GiveUpIncomplete() {
  if (Pending() == 0) return;
  const qsizetype next = NextCandidate(buffer_, pos_);
  // A give-up that extends a run already being skipped keeps that run's first reason.
  if (skipped_ == 0) skipReason_ = "frame incomplete for too long";
  skipped_ += next - pos_;
  pos_ = next;
}

std::optional<TMsgStream::TPiece> TMsgStream::EndSkip() {
  if (skipped_ == 0) return std::nullopt;
  TPiece piece;
  piece.Reason = skipReason_;
  // The count is reset so a run is reported only once.
  piece.Skipped = std::exchange(skipped_, 0);
  return piece;
}

std::optional<TMsgStream::TPiece> TMsgStream::Next() {
  while (pos_ < buffer_.size()) {
    const MsgFrame::TCut cut = MsgFrame::Cut(layout_, buffer_.constData() + pos_, buffer_.size() - pos_);
    // Stopping here still reports a run skipped before the incomplete frame, through EndSkip
    // below.
    if (cut.Kind == MsgFrame::ECut::Incomplete) break;
    if (cut.Kind == MsgFrame::ECut::Malformed) {
      if (skipped_ == 0) skipReason_ = cut.Reason;
      const qsizetype next = NextCandidate(buffer_, pos_);
      skipped_ += next - pos_;
      pos_ = next;
      continue;
    }
    // A skipped stretch is reported before the frame that ends it.
    if (auto skip = EndSkip()) return skip;
    TPiece frame;
    frame.IsFrame = true;
    frame.Raw = buffer_.mid(pos_, cut.Size);
    frame.TypeWidth = cut.TypeWidth;
    pos_ += cut.Size;
    return frame;
  }
  // Fully consumed bytes are released instead of waiting for the next Append.
  if (pos_ >= buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  }
  return EndSkip();
}
