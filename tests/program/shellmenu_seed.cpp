// Stores the watch folder and turns the file managers' menu items on, for the
// program test of those items.
#include "app/foundation/RegistrySettings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: shellmenu_seed <watch folder id>\n";
        return 2;
    }
    if (!RegSetAutoFolder(QString::fromLocal8Bit(argv[1])) || !RegSetContextMenu(true)) {
        QTextStream(stderr) << "the settings were not stored\n";
        return 1;
    }
    return 0;
}
