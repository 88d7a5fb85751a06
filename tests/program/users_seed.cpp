// Prepares the database of a program home for the login test: stores a user
// with a password and the Administrator role through the program's own
// classes, and asks for a login at start.
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/RegistrySettings.h"
#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: users_seed <user> <password>\n";
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QString password = QString::fromLocal8Bit(argv[2]);
    InitConnectionConstants();
    gDbPath = GetDbLocation();
    C_Users users;
    users.User = name;
    users.PWD = password;
    if (!users.Add()) {
        QTextStream(stderr) << "the user was not stored\n";
        return 1;
    }
    C_Permits permits;
    if (!permits.AddUserPermit(1, name, QString())) {
        QTextStream(stderr) << "the role was not stored\n";
        return 1;
    }
    RegSetLoginOnStart(true);
    QTextStream(stdout) << "user " << name << " stored as administrator\n";
    return 0;
}
