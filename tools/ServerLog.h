#pragma once
// The log line of the project's small servers (znmsgd, kovaweb): a local
// time stamp, the text, written to standard error at once.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdio>

inline void PrintLine(const QString& line) {
  const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                           QLatin1Char(' ') + line + QLatin1Char('\n'))
                              .toUtf8();
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
  std::fflush(stderr);
}
