// FuzzMsgStream: see FuzzTargets.h.
#include <QByteArray>
#include <QString>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "msgclient/MsgFrame.h"
#include "msgclient/MsgStream.h"

namespace {

// The longest frame of each layout: its lengths are four digits.
constexpr qsizetype kLongestFixed = MsgFrame::kFixedOverhead + 9999;
// Four-byte and eight-byte fields around two stretches of up to 9999 bytes: 20026 bytes in all.
constexpr qsizetype kLongestPrefixed = 4 + 4 + 8 + 4 + 9999 + 4 + 9999 + 4;

// A frame taken from the stream must be cut identically when alone, and parse in its layout back
// to the same bytes.
void CheckFrame(MsgFrame::TLayout layout, const TMsgStream::TPiece& piece) {
  const QByteArray& raw = piece.Raw;
  FUZZ_CHECK(!raw.isEmpty());
  // Alone, the frame is cut the same way.
  const MsgFrame::TCut cut = MsgFrame::Cut(layout, raw.constData(), raw.size());
  FUZZ_CHECK(cut.Kind == MsgFrame::ECut::Complete);
  FUZZ_CHECK(cut.Size == raw.size());
  std::optional<MsgFrame::TFrame> frame;
  if (layout == MsgFrame::TLayout::Fixed) {
    frame = MsgFrame::ParseFixed(raw);
  } else {
    FUZZ_CHECK(piece.TypeWidth == 3 || piece.TypeWidth == 4 || piece.TypeWidth == 8);
    FUZZ_CHECK(cut.TypeWidth == piece.TypeWidth);
    // The prefixed parser is given the type width the cutter found, which must be 3, 4 or 8.
    frame = MsgFrame::ParsePrefixed(raw, piece.TypeWidth);
  }
  FUZZ_CHECK(frame.has_value());
  // With a handler installed Fail returns, so an empty frame must not be used below.
  if (!frame) return;
  FUZZ_CHECK(frame->Raw == raw);
  FUZZ_CHECK(frame->Mark == raw.left(4));
  // The result is unused; what counts is that any frame data is taken without a failure.
  MsgFrame::ParseCallNotice(frame->Data);
}

// The parsers take any bytes.
void ParseAnything(const QByteArray& bytes) {
  MsgFrame::ParseFixed(bytes);
  if (bytes.size() > 1) MsgFrame::ParseFixed(bytes, bytes.size() / 2);
  for (const int width : {3, 4, 8}) MsgFrame::ParsePrefixed(bytes, width);
  MsgFrame::ParseCallNotice(QString::fromLatin1(bytes));
}

}  // namespace

int FuzzMsgStream(const uint8_t* data, size_t size) {
  Fuzz::TInput input;
  if (!Fuzz::ReadInput(data, size, input)) return 0;
  const MsgFrame::TLayout layout = (input.Flags & 1) ? MsgFrame::TLayout::Prefixed : MsgFrame::TLayout::Fixed;
  const qsizetype longest = layout == MsgFrame::TLayout::Fixed ? kLongestFixed : kLongestPrefixed;
  Fuzz::TChoices choices(input.Seed);
  TMsgStream stream(layout);
  // Bytes appended, framed and skipped since the last Clear.
  qint64 appended = 0, framed = 0, skipped = 0;

  // Takes every piece there is.
  const auto drain = [&] {
    while (const std::optional<TMsgStream::TPiece> piece = stream.Next()) {
      if (piece->IsFrame) {
        CheckFrame(layout, *piece);
        framed += piece->Raw.size();
      } else {
        FUZZ_CHECK(piece->Skipped > 0);
        FUZZ_CHECK(piece->Reason != nullptr && piece->Reason[0] != '\0');
        skipped += piece->Skipped;
      }
    }
    // Every appended byte is accounted for: with 30 appended, a 20-byte frame and 3 skipped bytes
    // leave 7 pending.
    FUZZ_CHECK(framed + skipped + stream.Pending() == appended);
    // What waits is one incomplete frame at most.
    FUZZ_CHECK(stream.Pending() < longest);
  };

  for (size_t pos = 0; pos < input.Size;) {
    const size_t n = choices.PieceSize(input.Size - pos);
    const QByteArray piece(input.Bytes + pos, static_cast<qsizetype>(n));
    pos += n;
    ParseAnything(piece);
    stream.Append(piece);
    appended += piece.size();
    drain();
    // One piece in eight, the waiting partial frame is given up; afterwards less may wait, unless
    // nothing waited before.
    if (choices.OneIn(8)) {
      const qsizetype before = stream.Pending();
      stream.GiveUpIncomplete();
      drain();
      FUZZ_CHECK(before == 0 || stream.Pending() < before);
    }
    if (choices.OneIn(64)) {
      stream.Clear();
      FUZZ_CHECK(stream.Pending() == 0);
      // Clear drops what was pending, so the counters restart at zero to keep the sum check true.
      appended = framed = skipped = 0;
    }
  }
  return 0;
}
