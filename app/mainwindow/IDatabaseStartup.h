#pragma once

#include <cstdint>
#include <memory>

class DbConnectHost;
class QWidget;

// The database steps of the start-up. The program's version calls the data
// subsystem; tests may script them to check the start-up's own decisions.
class IDatabaseStartup {
public:
    virtual ~IDatabaseStartup() = default;
    // First run: creates the embedded databases and their settings.
    virtual void InstallDatabasesIfNeeded() = 0;
    virtual bool ConnectAtStartup(int16_t searchProvider) = 0;
    // False for a database this build must not use (one of a newer schema,
    // said in a box); a failed upgrade otherwise lets the start-up go on.
    virtual bool UpgradeDatabaseSchema() = 0;
    virtual void LoadCharPrefix() = 0;
    virtual void LoadLanguageTexts() = 0;
    // The connection settings dialog, modal; the host is the window that
    // shows it.
    virtual void ShowDbConnectDialog(std::unique_ptr<DbConnectHost> host, QWidget* owner) = 0;
};
