#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The command-line option that prepares a server database for the program.
extern const QString kInstallServerDatabaseOption; // "--install-server-database"

// True when the first argument after the program's name is that option.
bool IsServerInstallCommand(int argc, char* argv[]);

// Runs the command; arguments are those after the program's name:
//   --install-server-database [--server HOST[,PORT]] [--database NAME]
//       [--user NAME] [--password-stdin]
// What is not given comes from the stored settings; without --password-stdin
// the stored password is used only when the server and the user are the
// stored ones (otherwise none). Creates the supplied tables in the (empty)
// database and runs the upgrade there (InstallServerDatabase). On success the
// settings used are stored: "ServerName", "SqlDbName", "SqlUserName", the
// password when one was read, "Log" (the default log file path) when it was
// never stored, and last a server provider in "OLEDB Provider";
// the program then starts on the server.
// Messages go through MsgBox. Returns the exit code: 0 done, 1 failed,
// 2 wrong usage. readPassword gives the line of --password-stdin.
int RunServerInstallCommand(const QStringList& arguments,
                            const std::function<QString()>& readPassword);

// The program's entry for the command: no window; messages are printed.
int ServerInstallCommandMain(int argc, char* argv[]);
