#pragma once
// Code page 949 (Korean ANSI) codec. Every rule that counts or cuts bytes
// (frame fields, option value lengths, name masking, sound file names) works
// on the CP949 encoding of the text, through these functions.
#include <QByteArray>
#include <QString>

namespace Cp949 {

// Characters that CP949 cannot represent become '?'.
QByteArray Encode(const QString& text);
// Invalid byte sequences become U+FFFD.
QString Decode(const QByteArray& bytes);
// Length of the CP949 encoding in bytes (a Hangul syllable counts two).
int ByteLength(const QString& text);
// The longest prefix of text whose encoding has at most maxBytes bytes;
// a double-byte character is never split.
QString TruncateBytes(const QString& text, int maxBytes);
// True when bytes is well-formed UTF-8 (used to guess a file's encoding).
bool IsValidUtf8(const QByteArray& bytes);

}  // namespace Cp949
