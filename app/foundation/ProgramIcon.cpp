#include "ProgramIcon.h"

#include <QFile>

#include <array>

namespace {

// The icon gives an image at least that large without scaling one up.
bool covers(const QIcon& icon, QSize size) {
    if (icon.isNull())
        return false;
    const QSize got = icon.actualSize(size);
    return got.width() >= size.width() && got.height() >= size.height();
}

} // namespace

// The pictures live in this static library; registering them where they are
// used keeps the linker from dropping them.
static void initIcons() {
    Q_INIT_RESOURCE(tallybook_icons);
}

QString ProgramImagePath(const QString& folder, const QString& key) {
    static const bool registered = (initIcons(), true);
    (void)registered;
    return QStringLiteral(":/icons/%1/%2.png").arg(folder, key);
}

QIcon ProgramIcon(const QString& themeName, const QString& ownPath, const QIcon& fallback,
                  QSize size) {
    const std::array<QIcon, 3> candidates = {
        themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName),
        !ownPath.isEmpty() && QFile::exists(ownPath) ? QIcon(ownPath) : QIcon(), fallback};
    for (const QSize wanted : {size * 2, size})
        for (const QIcon& icon : candidates)
            if (covers(icon, wanted))
                return icon;
    for (const QIcon& icon : candidates)
        if (!icon.isNull())
            return icon;
    return {};
}
