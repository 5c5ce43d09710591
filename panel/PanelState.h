#pragma once
// What a running panel says of itself when zndiag asks (its single-instance
// socket): since when it runs, its memory, the database and message server
// connections, what the media area plays and the last call it announced.
#include <QByteArray>

class TFrmWQMain;

// Lines of "name<TAB>value"; the last one is "healthy<TAB>yes|no" (the
// database reachable and the message server connected).
QByteArray PanelStateReport(const TFrmWQMain& form);
