#include "app/foundation/LangTable.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallybook"));
    LOAD_DEFALT();
    return 0;
}
