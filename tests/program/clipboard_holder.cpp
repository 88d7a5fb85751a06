// Puts files on the X clipboard the way a file manager copies them and keeps
// the clipboard until it is ended (the X clipboard lives with its owner).
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextStream>
#include <QUrl>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: clipboard_holder <file>...\n";
        return 2;
    }
    QList<QUrl> urls;
    QByteArray copied = "copy";
    for (int i = 1; i < argc; ++i) {
        const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
        urls << url;
        copied += '\n' + url.toEncoded();
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    QGuiApplication::clipboard()->setMimeData(data);
    QTextStream(stdout) << "holding " << urls.size() << " files\n";
    return app.exec();
}
