/*
 * Small string utilities. They cover SQL literal quoting, LIKE escaping that depends on the
 * database kind in use, lenient and strict integer parsing, zero padding, backslash path handling
 * and space trimming, plus a registry read of the shared folder.
 */
#include "clinicdb/TextHelpers.h"

#include "clinicdb/DbLayer.h"
#include "platform/Registry.h"

// Each single quote is written twice inside the outer quotes, e.g. O'Hara becomes 'O''Hara'. An
// empty text gives just the two quotes.
QString QuotedStr(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('\'');
  for (QChar c : text) {
    if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
    out += c;
  }
  out += QLatin1Char('\'');
  return out;
}

QString LikeLiteralPattern(const QString& text) {
  QString out;
  out.reserve(text.size() + 4);
  if (DatabaseKind() == TDbKind::SqlAnywhere) {
    // SQL Anywhere has no default LIKE escape character; a one-character set
    // matches the character literally.
    for (QChar c : text) {
      // For example a_b% becomes a[_]b[%]. The opening bracket is wrapped too, so a literal one
      // cannot start a set.
      if (c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char('['))
        out += QLatin1Char('[') + c + QLatin1Char(']');
      else
        out += c;
    }
  } else {
    // PostgreSQL's default LIKE escape character is the backslash.
    for (QChar c : text) {
      // For example 50% becomes 50\%, and a backslash in the text becomes two.
      if (c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char('\\'))
        out += QLatin1Char('\\');
      out += c;
    }
  }
  return out;
}

QString RemoveSpaces(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char(' '));
  return out;
}

// Example: "-1 2x3" loses its space to give "-12x3", collects the digits 123 and, because the
// first character is '-', returns -123.
int LooseStrToInt(const QString& text) {
  const QString s = RemoveSpaces(text);
  long long value = 0;
  for (QChar c : s) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      value = value * 10 + (c.unicode() - '0');
      if (value > 0x7fffffffLL) value = 0x7fffffffLL;  // saturate rather than overflow
    }
  }
  // A minus anywhere but first is ignored, so "1-2" gives 12. The saturated value negates to
  // -2147483647.
  if (!s.isEmpty() && s.at(0) == QLatin1Char('-')) value = -value;
  return static_cast<int>(value);
}

QString ZeroPad(int value, int width) {
  const bool negative = value < 0;
  // Negating through long long keeps the smallest int representable. For -5 with width 4, the
  // result is "-" plus two zeros (4 - 2) plus "5", giving "-005". A width at or below the length
  // adds nothing.
  const QString digits = QString::number(negative ? -static_cast<long long>(value) : value);
  QString out = negative ? QStringLiteral("-") : QString();
  const int pad = width - static_cast<int>(out.size() + digits.size());
  if (pad > 0) out += QString(pad, QLatin1Char('0'));
  return out + digits;
}

QString WithTrailingBackslash(const QString& path, bool removeSpaces) {
  QString out = removeSpaces ? RemoveSpaces(path) : path;
  // An empty path stays empty rather than becoming a lone backslash.
  if (out.isEmpty()) return out;
  if (!out.endsWith(QLatin1Char('\\'))) out += QLatin1Char('\\');
  return out;
}

bool SplitAtLastBackslash(const QString& path, QString& folder, QString& name) {
  const qsizetype pos = path.lastIndexOf(QLatin1Char('\\'));
  if (pos < 0) return false;
  folder = path.left(pos + 1);
  name = path.mid(pos + 1);
  return true;
}

QString TrimSpaces(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
  while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
  // A text made only of spaces gives an empty string.
  return text.mid(begin, end - begin);
}

QString DoubleBackslashes(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return out;
}

QString ReadShareDirectory() {
  return Registry::ReadString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ShareDir"));
}

std::optional<int> ParseDecimal(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  // Empty text, only blanks or a lone sign give nothing. Trailing blanks also fail, because every
  // later character must be a digit.
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    // Checking at each digit keeps value far from long long overflow. The bound lets 2147483648
    // through so that "-2147483648" parses, while "+2147483648" fails the check below.
    if (value > 0x80000000LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 0x7fffffffLL) return std::nullopt;
  return static_cast<int>(value);
}
