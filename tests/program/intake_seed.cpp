// Stores the watch folder of a program home, for the intake's program test.
#include "app/foundation/RegistrySettings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: intake_seed <watch folder id>\n";
        return 2;
    }
    if (!RegSetAutoFolder(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "the watch folder was not stored\n";
        return 1;
    }
    return 0;
}
