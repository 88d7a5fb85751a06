// Opens the Menu Icons page on a skinned fixture form on a real X server,
// loads an icon from a file for the Open item, picks the grey mask colour and
// applies. A picture of the screen goes to the path given; the exit code says
// whether the skin and the form's file got the icon.
#include "../MenuFixtureForm.h"

#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/menuskin/pagBitmaps.h"
#include "controls/msghook/HookApplication.h"
#include "platform/core/AppPaths.h"
#include "platform/core/PropertyBag.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

int fail(const char* why) {
    std::fprintf(stderr, "menu icons page: %s\n", why);
    return 1;
}

// A 16 x 16 icon: a blue square on a clear ground, its bottom-left pixel red.
QString writeIcon() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 3; y < 13; ++y) {
        for (int x = 3; x < 13; ++x)
            icon.setPixel(x, y, qRgb(30, 60, 220));
    }
    icon.setPixel(0, 15, qRgb(255, 0, 0));
    const QString path = AppPaths::home() + QStringLiteral("/open.ico");
    return icon.save(path, "ICO") ? path : QString();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return fail("usage: page_program SCREENSHOT.png");
    msghook::HookApplication app(argc, argv);
    const QString iconPath = writeIcon();
    if (iconPath.isEmpty())
        return fail("the icon file cannot be written");

    MenuFixtureForm form;
    auto* skin = new ctlMenuSkin(&form);
    form.resize(420, 200);
    form.move(20, 20);
    form.show();

    pagBitmaps page(&form);
    page.SetOpenFileDialog([&] { return iconPath; });
    page.SelectionChanged(skin);
    page.move(120, 120);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return fail("the page did not show");

    // Give mnuOpen an icon the way a user does: its row, add, open, mask.
    QListWidget* list = page.lstMenus;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().endsWith(QStringLiteral("\tmnuOpen")))
            list->setCurrentRow(i);
    }
    QTest::mouseClick(page.cmdAdd, Qt::LeftButton);
    QTest::mouseClick(page.cmdOpen, Qt::LeftButton);
    if (page.cobMaskColor->currentText() != QStringLiteral("#FF"))
        return fail("the mask colour was not taken from the bottom-left pixel");
    page.cobMaskColor->setCurrentIndex(1);
    QTest::mouseClick(page.sheetButtons->button(QDialogButtonBox::Apply), Qt::LeftButton);
    QTest::qWait(300);

    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (screen.isNull() || !screen.save(QString::fromLocal8Bit(argv[1])))
        return fail("the picture of the screen cannot be kept");

    const int position = skin->Icons().IndexOf(QStringLiteral("#mnuOpen"));
    if (position == 0)
        return fail("the skin did not get the icon");
    const auto& entry = skin->Icons().Item(position);
    if (entry.mask != 0xC0C0C0)
        return fail("the mask colour is not the one chosen");
    if (entry.picture.type() != StdPicture::PICTYPE_ICON)
        return fail("the picture is no icon");
    QFile file(ctlMenuSkin::FormBagPath(form.objectName()));
    PropertyBag stored;
    if (!file.open(QIODevice::ReadOnly) || !stored.SetContents(file.readAll()) ||
        stored.ReadProperty(QStringLiteral("Key:1")).toString() != QStringLiteral("#mnuOpen"))
        return fail("the form's file does not hold the icon");
    return 0;
}
