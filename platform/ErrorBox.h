#pragma once
// Error boxes of an unattended screen. An error of an operation shows one box
// that does not block: timers, notices and calls go on while it is open. A
// repeat of the same operation's error while its box is open is only
// counted; the box closes itself when the operation succeeds again, or after
// a minute. With ZN_NONINTERACTIVE=1 (or without a GUI application) there is
// no box, only the lines on standard error.
//
// Every box opened and every closing is one line on standard error
// ("<program>: error: <text>", "<program>: error resolved: ..."). The texts
// shown are kept with the message box unit's (ShownMessages).
#include <QString>
#include <QStringList>

namespace ErrorBoxes {

void Failed(const QString& operation, const QString& text);
void Succeeded(const QString& operation);
// Operations whose box is open, oldest first.
QStringList Open();
// How long a box stays open at most (60 000 ms); for tests.
void SetAutoCloseMs(int ms);
// Closes every box at once (the program ends).
void CloseAll();

}  // namespace ErrorBoxes
