#pragma once
// Confirmation questions (Yes/No). In a GUI run a modal question box; with
// ZN_NONINTERACTIVE=1 (or without a GUI application) nothing blocks: the
// answer is $ZN_CONFIRM ("yes" or "no", default "no"). The text goes to
// standard error and is kept with the shown messages either way.
#include <QString>
#include <functional>

bool AskConfirmation(const QString& text);
// Answers every question in this process instead of the box (tests); an
// empty function restores the box.
void SetConfirmationAnswerer(std::function<bool(const QString& text)> answerer);
