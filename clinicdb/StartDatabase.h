#pragma once
// The start-up connection check of the clinic database, through the query
// layer's provider: above the settings of DbLayer, which the query layer and
// the providers read.
#include <QString>

// CheckDatabaseConnection, then IsQueryLogOn; false when it cannot connect.
bool StartDatabase(bool showMessages);
// Connects once; on failure logs every attempt's reason and, when asked,
// shows why (the connection message, or the internet one when offline).
bool CheckDatabaseConnection(bool showMessages);
// Whether statements are copied into QUERYLOG (SQL Anywhere only); sets the
// flag of IsStatementLoggingOn.
bool IsQueryLogOn();
// True when MRO2000.ini says not to check, else the internet state.
bool IsInternetAvailable();

// Messages of the connection check.
QString ConnectionFailedMessage(const QString& exePath);
extern const char* const kInternetMessage;
