// Turns the mail-window buttons on in a program home and names the folder
// mails and attachments are saved in, for the mail program's test.
#include "app/foundation/RegistrySettings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: mail_seed <mail storage folder>\n";
        return 2;
    }
    if (!RegSetMsOutlToolbar(true) || !RegSetMsOutlookStorage(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "the mail settings were not stored\n";
        return 1;
    }
    return 0;
}
