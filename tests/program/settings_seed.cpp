// Stores the user interface language of a program home ("HEB" reads right
// to left) through the program's own settings, for the program tests.
#include "app/foundation/RegistrySettings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: settings_seed <language code>\n";
        return 2;
    }
    if (!SetLanguageSetting(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "the language was not stored\n";
        return 1;
    }
    QTextStream(stdout) << "language " << argv[1] << " stored\n";
    return 0;
}
