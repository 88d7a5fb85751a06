#pragma once

#include "app/data/Installation.h"
#include "app/foundation/LangTable.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionParams.h"

#include <QTemporaryDir>

// A program home of its own for a benchmark of the main window: home, runtime
// and settings folders in a temporary folder, and no screen unless one is
// asked for. Made before the application object and kept until the end.
class BenchProgramHome {
public:
    BenchProgramHome() {
        qputenv("TALLYBOOK_HOME", m_home.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // Installs the main database in the home and opens it for filling.
    static void OpenMainDatabase(ado::Connection& cn) {
        LOAD_DEFALT();
        InstallDatabasesIfNeeded();
        ado::ConnectionParams params;
        params.provider = kInstalledProvider;
        params.dataSource = DefaultMainDatabasePath();
        cn.Open(params);
    }

private:
    QTemporaryDir m_home;
};
