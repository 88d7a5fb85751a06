// The other process of the messenger tests. "receive CAPTION" serves a
// window of that caption and prints each message it receives; "send METHOD
// TARGET NUMBER TEXT [ci]" sends once from a window titled "peer sender"
// and prints how many windows received it.
#include "controls/interproc/InterProc.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

namespace {

QString b64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() == 3 && args[1] == QLatin1String("receive")) {
        QWidget window;
        window.setWindowTitle(args[2]);
        InterProc messenger;
        messenger.Start(&window);
        if (!messenger.HasEndpoint())
            return 3;
        QObject::connect(
            &messenger, &InterProc::DataReceived,
            [&](int32_t sender, const QString& caption, int32_t number, const QString& text) {
                out << "RECV " << sender << ' ' << b64(caption) << ' ' << number << ' ' << b64(text)
                    << Qt::endl;
            });
        out << "READY " << messenger.ParentWindow() << Qt::endl;
        return app.exec();
    }
    if ((args.size() == 6 || args.size() == 7) && args[1] == QLatin1String("send")) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("peer sender"));
        InterProc messenger;
        messenger.Start(&window);
        messenger.SetTargetSearchMethod(args[2].toInt());
        messenger.SetTarget(Variant(args[3]));
        messenger.SetLongData(args[4].toInt());
        messenger.SetStringData(args[5]);
        messenger.SetCaseSensitiveSearch(args.size() == 6);
        out << "SENT " << messenger.Send() << ' ' << messenger.ParentWindow() << Qt::endl;
        return 0;
    }
    std::fputs("usage: interproc_peer receive CAPTION | send METHOD TARGET NUMBER TEXT [ci]\n",
               stderr);
    return 2;
}
