#pragma once

#include <QString>

#include <cstdint>

// A connection descriptor: which database to reach and how. The session
// makes new ones whenever it moves to another database.
class clsConnectPlug {
public:
    int32_t ConnectionMode = 0; // 1 embedded file, 2 server; others pass Validate
    QString Provider;
    QString JetDbPath;
    QString JetDbPwd;
    QString SqlServerName;
    QString SqlDatabaseName;
    QString SqlUserName;
    QString SqlUserPwd;

    // Shows why the descriptor cannot connect and returns false; true otherwise.
    bool Validate() const;
};
