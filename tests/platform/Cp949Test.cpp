#include <gtest/gtest.h>

#include "platform/Cp949.h"

namespace {

struct EncodeCase {
  const char* text;   // UTF-8
  QByteArray cp949;
};

TEST(Cp949, EncodesAndDecodesBack) {
  const EncodeCase cases[] = {
      {"Panel 1", QByteArray("Panel 1")},
      {"홍길동", QByteArray::fromHex("c8abb1e6b5bf")},
      {"A홍1 길", QByteArray::fromHex("41c8ab3120b1e6")},
      {"＊", QByteArray::fromHex("a3aa")},  // fullwidth asterisk of masked names
      {"", QByteArray()},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(Cp949::Encode(text).toHex(), c.cp949.toHex()) << c.text;
    EXPECT_EQ(Cp949::Decode(c.cp949), text) << c.text;
    EXPECT_EQ(Cp949::ByteLength(text), c.cp949.size()) << c.text;
  }
}

TEST(Cp949, UnencodableCharactersBecomeQuestionMarks) {
  // An emoji (a surrogate pair in UTF-16) and a Thai letter have no CP949 form;
  // the text around them is kept.
  EXPECT_EQ(Cp949::Encode(QString::fromUtf8("A😀홍ก")), QByteArray("A?\xC8\xAB?"));
  EXPECT_EQ(Cp949::ByteLength(QString::fromUtf8("😀😀")), 2);
}

TEST(Cp949, InvalidBytesDecodeAsReplacementCharacters) {
  const QString bad = QStringLiteral("\uFFFD");
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {QByteArray("A\x80" "B"), "A" + bad + "B"},              // not a lead byte
      {QByteArray("A\xFF"), "A" + bad},
      {QByteArray("\xC8"), bad},                             // lead byte cut off at the end
      {QByteArray("\xC8 x"), bad + " x"},                    // lead byte + ASCII: ASCII kept
      {QByteArray::fromHex("c9a1c8ab"), bad + "홍"},          // well-formed but unmapped pair
      {QByteArray::fromHex("c8abb1"), "홍" + bad},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp949::Decode(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(Cp949, TruncateBytesNeverSplitsACharacter) {
  struct Case {
    const char* text;
    int maxBytes;
    const char* expected;
  } cases[] = {
      {"홍길동", 5, "홍길"},
      {"홍길동", 6, "홍길동"},
      {"홍길동", 7, "홍길동"},
      {"A홍", 2, "A"},
      {"홍", 1, ""},
      {"abc", 0, ""},
      {"abc", -3, ""},
      {"A😀B", 2, "A😀"},  // the emoji counts as one '?' and stays whole
  };
  for (const auto& c : cases) {
    const QString result = Cp949::TruncateBytes(QString::fromUtf8(c.text), c.maxBytes);
    EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.text << " / " << c.maxBytes;
    EXPECT_LE(Cp949::ByteLength(result), std::max(c.maxBytes, 0));
  }
}

TEST(Cp949, IsValidUtf8) {
  struct Case {
    QByteArray bytes;
    bool valid;
  } cases[] = {
      {QByteArray("plain ascii"), true},
      {QByteArray("홍길동 😀"), true},
      {QByteArray(), true},
      {QByteArray::fromHex("c8abb1e6"), false},  // CP949 Hangul
      {QByteArray::fromHex("c0af"), false},      // overlong '/'
      {QByteArray::fromHex("e080af"), false},    // overlong, three bytes
      {QByteArray::fromHex("eda080"), false},    // UTF-16 surrogate
      {QByteArray::fromHex("f4908080"), false},  // above U+10FFFF
      {QByteArray::fromHex("e18480"), true},
      {QByteArray::fromHex("e184"), false},      // cut off
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp949::IsValidUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
}

}  // namespace
