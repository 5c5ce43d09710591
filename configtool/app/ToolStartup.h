#pragma once
// The start of KOVAConfig: database check, single instance, this PC's
// identity, the single-user claim, the panel to configure, then the main
// window and the message loop; at the end the claim is given back.
#include <QString>

extern const char* const kToolTitle;         // "미르온Media환경설정": application title
extern const char* const kToolInstanceName;  // "KOVAConfig": the single-instance name
extern const char* const kNoLocalAddressMessage;
extern const char* const kToolNotSetUpMessage;
extern const char* const kNoPanelChosenMessage;
// "현재 " + pcId + "에서 미르온Media환경설정을 사용중입니다.\r\r프로그램을 종료합니다."
QString ToolInUseMessage(const QString& pcId);
// The take-over question naming the PC that holds the claim.
QString ToolTakeOverQuestion(const QString& pcId);

enum TToolExit { kToolOk = 0, kToolRefused = 1 };

// Runs the tool; argv[1], when present, is the panel key. Returns the exit code.
int RunConfigTool(int argc, char** argv);
