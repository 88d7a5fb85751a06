// Opens a skinned form's File menu from its bar, then a pop-up menu, on a
// real X server and reads back what reached the screen: no soft icon edge
// keeps a trace of the magenta mask, the pushed bar item casts its shadow,
// and the last item shown ends in a row of the menu's background across the
// gutter (a hidden item after it changes nothing). Pictures of the screen go
// to the folder given; the exit code says what failed.
#include "../MenuFixtureForm.h"

#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/msghook/HookApplication.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> failures;

void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        failures.push_back(what);
}

std::string rgb(QRgb p) {
    return "(" + std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) + "," +
           std::to_string(qBlue(p)) + ")";
}

// A green disc whose edge fades into the clear ground, as drawn icons have.
StdPicture softDisc() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 150, 40));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.end();
    return StdPicture::Icon(icon);
}

QImage grabScreen(const QString& path) {
    QTest::qWait(400);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    screen.save(path);
    return screen;
}

QRect onScreen(QMenu* menu, QAction* item) {
    return menu->actionGeometry(item).translated(menu->mapToGlobal(QPoint(0, 0)));
}

// The gutter of an item with an icon: no pixel leans toward magenta, and the
// icon's green is there.
void checkIcon(const QImage& screen, QMenu* menu, QAction* item, int H, const std::string& where) {
    const QRect r = onScreen(menu, item);
    int magenta = 0;
    int green = 0;
    QRgb worst = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x < r.left() + H + 3; ++x) {
            const QRgb p = screen.pixel(x, y);
            if (qRed(p) > qGreen(p) + 40 && qBlue(p) > qGreen(p) + 40) {
                ++magenta;
                worst = p;
            }
            if (qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40)
                ++green;
        }
    }
    check(green > 20, where + ": the icon shows (" + std::to_string(green) + " green pixels)");
    check(magenta == 0, where + ": no magenta fringe around the icon (" + std::to_string(magenta) +
                            " pixels, e.g. " + rgb(worst) + ")");
}

int channelKept(int c, int w) {
    return static_cast<int>((255 - w) * c / 255.0 + 0.5);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_program PICTURE-FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    msghook::HookApplication app(argc, argv);

    MenuFixtureForm form;
    // Items the form hides stay in the menu after its last shown item.
    QAction* hidden = form.mnuFile->addAction(QStringLiteral("Hidden"));
    hidden->setObjectName(QStringLiteral("mnuHidden"));
    hidden->setVisible(false);
    auto* pop = new QMenu(&form);
    pop->setObjectName(QStringLiteral("mnuPop"));
    QAction* run = pop->addAction(QStringLiteral("Run Link"));
    run->setObjectName(QStringLiteral("mnuRun"));
    QAction* card = pop->addAction(QStringLiteral("Show Card"));
    card->setObjectName(QStringLiteral("mnuCard"));

    auto* skin = new ctlMenuSkin(&form);
    for (QAction* item : {form.mnuOpen, form.mnuRecent, run, card})
        skin->SetBitmap(item, softDisc());
    form.resize(420, 260);
    form.move(40, 40);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the form did not show\n");
        return 1;
    }
    const menuskin::MenuScheme& scheme = skin->Scheme();
    const int H = scheme.m_lItemHeight;
    if (scheme.m_bSysColors) {
        std::fprintf(stderr, "the skin runs in plain mode here; the soft shadow is not drawn\n");
        return 1;
    }
    // The pointer away from every item, so none is hovered.
    QCursor::setPos(1200, 1000);

    // The File menu, pushed from the bar with the mouse.
    QMenuBar* bar = form.menuBar();
    QAction* file = form.mnuFile->menuAction();
    const QRect fileItem = bar->actionGeometry(file);
    QTest::mouseClick(bar, Qt::LeftButton, {}, fileItem.center());
    if (!QTest::qWaitFor([&] { return form.mnuFile->isVisible(); })) {
        std::fprintf(stderr, "the File menu did not open\n");
        return 1;
    }
    QImage screen = grabScreen(folder + QStringLiteral("/menuskin-screen-file.png"));

    checkIcon(screen, form.mnuFile, form.mnuOpen, H, "File > Open");
    checkIcon(screen, form.mnuFile, form.mnuRecent, H, "File > 1 letter.odt");

    // The shadow right of the pushed item darkens three columns by 64, 43
    // and 21 out of 255, from its fourth row down; the rows above keep the
    // bar's colour.
    const QRect pushed = fileItem.translated(bar->mapToGlobal(QPoint(0, 0)));
    const int mid = (pushed.top() + 3 + pushed.bottom()) / 2;
    const int weights[] = {64, 43, 21};
    for (int i = 0; i < 3; ++i) {
        const int x = pushed.right() + 1 + i;
        const QRgb above = screen.pixel(x, pushed.top() + 1);
        const QRgb shaded = screen.pixel(x, mid);
        const bool darker =
            std::abs(qRed(shaded) - channelKept(qRed(above), weights[i])) <= 2 &&
            std::abs(qGreen(shaded) - channelKept(qGreen(above), weights[i])) <= 2 &&
            std::abs(qBlue(shaded) - channelKept(qBlue(above), weights[i])) <= 2;
        check(darker, "shadow column " + std::to_string(i) +
                          " right of the pushed File: " + rgb(shaded) + " is " + rgb(above) +
                          " darkened by " + std::to_string(weights[i]));
    }

    // The last item shown: its bottom row is the menu's background across
    // the gutter, one row up the gutter is still the gutter.
    const QRect last = onScreen(form.mnuFile, form.mnuRecent);
    const QRgb rule = screen.pixel(last.left() + 2, last.bottom());
    const QRgb back = screen.pixel(last.left() + H + 6, last.bottom());
    const QRgb gutter = screen.pixel(last.left() + 2, last.bottom() - 1);
    check(rule == back && rule != gutter, "the last item's bottom row " + rgb(rule) +
                                              " is the background " + rgb(back) +
                                              ", not the gutter " + rgb(gutter));
    form.mnuFile->hide();
    QTest::qWait(200);

    // A pop-up menu of the form, as a list's right button opens it.
    pop->popup(form.mapToGlobal(QPoint(200, 120)));
    if (!QTest::qWaitFor([&] { return pop->isVisible(); })) {
        std::fprintf(stderr, "the pop-up menu did not open\n");
        return 1;
    }
    screen = grabScreen(folder + QStringLiteral("/menuskin-screen-popup.png"));
    checkIcon(screen, pop, run, H, "pop-up > Run Link");
    checkIcon(screen, pop, card, H, "pop-up > Show Card");
    pop->hide();

    if (!failures.empty()) {
        std::fprintf(stderr, "%zu checks failed\n", failures.size());
        return 1;
    }
    return 0;
}
