#pragma once
// TMsgStream: the frames of one connection, cut out of its byte stream. TCP
// delivers bytes, not frames: a frame may arrive in pieces and several frames
// may arrive together, so the bytes are kept until a frame is complete.
//
// Bytes that cannot start a frame (a mark that is not four digits, a
// non-blank reserved field, a length that is not a number, closing and
// opening marks that differ) are skipped up to the next digit that could
// start a frame, and cutting resumes there, so a bad frame costs only itself.
// The owner gives up an incomplete frame that waits too long (GiveUpIncomplete)
// and drops a stream whose unprocessed input grows beyond its limit.
#include <QByteArray>
#include <optional>

namespace MsgFrame {

enum class TLayout { Fixed, Prefixed };

// What the bytes at the start of a buffer are.
enum class ECut { Complete, Incomplete, Malformed };
struct TCut {
  ECut Kind = ECut::Incomplete;
  qsizetype Size = 0;  // Complete: the frame's length in bytes
  int TypeWidth = 4;   // length-prefixed: the width of the type word
  const char* Reason = "";
};

// Fixed layout: mark(4) command(4) sender(20) reserved(4) target(20)
// reserved(4) type(8) length(4) data mark(4). Besides the marks and the
// length, the blank reserved fields and the absence of control bytes in the
// header tell a frame from other bytes.
TCut CutFixed(const char* p, qsizetype n);
// Length-prefixed layout: mark(4), then a client's id (four digits) or
// "SEND", a type word of four bytes (except "INF" and "TOOLCOML", which
// clients write as they are), target length(4) target data length(4) data
// mark(4).
TCut CutPrefixed(const char* p, qsizetype n);
TCut Cut(TLayout layout, const char* p, qsizetype n);

}  // namespace MsgFrame

class TMsgStream {
 public:
  // A complete frame, or a stretch of bytes that was skipped.
  struct TPiece {
    bool IsFrame = false;
    QByteArray Raw;          // the frame's bytes
    int TypeWidth = 4;       // length-prefixed: the width of the type word
    const char* Reason = "";  // skipped: why
    qsizetype Skipped = 0;    // skipped: how many bytes
  };

  explicit TMsgStream(MsgFrame::TLayout layout) : layout_(layout) {}

  MsgFrame::TLayout Layout() const { return layout_; }
  void Append(const QByteArray& bytes);
  // The next complete frame or skipped stretch; nothing while the rest is
  // incomplete (or empty).
  std::optional<TPiece> Next();
  // Skips the incomplete frame at the start; Next() reports it as skipped.
  void GiveUpIncomplete();
  // Bytes received and not yet cut into frames.
  qsizetype Pending() const { return buffer_.size() - pos_; }
  void Clear();

 private:
  std::optional<TPiece> EndSkip();

  MsgFrame::TLayout layout_;
  QByteArray buffer_;
  qsizetype pos_ = 0;  // start of the unprocessed bytes
  // The malformed stretch being skipped.
  const char* skipReason_ = "";
  qsizetype skipped_ = 0;
};
