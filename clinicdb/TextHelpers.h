#pragma once
// Text helpers shared by the panel and the configuration tool, and the one
// quoting helper through which every value enters a statement.
#include <QString>
#include <optional>
#include <stdexcept>

// A stored number that is not a decimal integer.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text as an SQL string literal: single quotes, embedded quotes doubled.
QString QuotedStr(const QString& text);
// A LIKE pattern that matches text exactly on the database in use: the
// wildcards "_" and "%" (and the escape character) are escaped.
QString LikeLiteralPattern(const QString& text);

QString RemoveSpaces(const QString& text);
// Reads every decimal digit in order, other characters skipped; negative when
// the first character (after removing spaces) is "-". "1a2" gives 12, "" 0.
int LooseStrToInt(const QString& text);
// A decimal integer: optional leading blanks, an optional sign, digits and
// nothing after them, within 32 bits; nothing otherwise.
std::optional<int> ParseDecimal(const QString& text);
// "-" for a negative value, zeros up to width, then the digits.
QString ZeroPad(int value, int width);
QString WithTrailingBackslash(const QString& path, bool removeSpaces = false);
// False when the path has no "\"; otherwise folder (up to and including the
// last "\") and name.
bool SplitAtLastBackslash(const QString& path, QString& folder, QString& name);
// Leading and trailing code-32 spaces removed; other white space kept.
QString TrimSpaces(const QString& text);
QString DoubleBackslashes(const QString& text);
// The shared content folder (registry value "ShareDir" of
// SOFTWARE\Norvel\KOVA), as stored (Windows form); empty when not set.
QString ReadShareDirectory();
