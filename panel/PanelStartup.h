#pragma once
// The start of ZnPanel: database check, single instance, the panel's
// identity and tables, then the main window and the message loop.
#include <QString>

// Process exit codes.
enum TPanelExit { kPanelOk = 0, kPanelRefused = 1 };

// The refusal message when this PC is not set up as a panel.
extern const char* const kPanelNotSetUpMessage;
// The message when the content updater is not installed.
extern const char* const kUpdaterMissingMessage;
// Seconds a message box waits for OK before it closes by itself, unless
// MRO2000.ini says otherwise.
inline constexpr int kDefaultMessageBoxSeconds = 60;
// The application title; also the single-instance name.
extern const char* const kPanelTitle;

// Runs the panel; returns the process exit code.
int RunPanel(int argc, char** argv);
