#pragma once
// User messages: a modal message box with one OK button in a GUI run; with
// ZN_NONINTERACTIVE=1 (or without a GUI application) the box answers OK at
// once. The text always goes to standard error as well. Every shown text is kept so
// that tests can read what the user saw. A program that runs unattended sets
// a time limit after which the box closes by itself, as OK would.
#include <QString>
#include <QStringList>

enum class TMsgIcon { Error, Information, Warning };

void ShowMessageBox(const QString& text, TMsgIcon icon = TMsgIcon::Error);
// Seconds after which a box of ShowMessageBox closes by itself as if OK had
// been pressed; its OK button counts them down. 0 (the default): it waits
// for OK. Closing by itself is written to standard error.
void SetMessageBoxTimeLimit(int seconds);
int MessageBoxTimeLimit();
QStringList ShownMessages();
// Keeps a text shown by another kind of box (the error boxes).
void RecordShownMessage(const QString& text);
void ClearShownMessages();
// Keeps text with the shown messages and writes it to standard error (CR
// line breaks as LF): what every box does before it shows.
void ReportShownText(const QString& text);
// True when a box or dialog may wait for a user: a GUI application, and
// not ZN_NONINTERACTIVE=1.
bool IsInteractive();
