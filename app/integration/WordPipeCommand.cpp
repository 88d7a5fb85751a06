/*
 * Recognises a lone --word-pipe argument and prints the pipe name, using a QCoreApplication whose
 * event loop is never started.
 */
#include "WordPipeCommand.h"

#include "platform/office/LibreOfficeWord.h"

#include <QCoreApplication>
#include <QTextStream>

bool IsWordPipeCommand(int argc, char* argv[]) {
    return argc == 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--word-pipe");
}

int WordPipeMain(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << office::WordPipeName() << Qt::endl;
    return 0;
}
