/*
 * Converts between path strings and namespace items, prepares icons and OLE colours, and finds or
 * hides widgets of a folder dialog. ShellPidlFromPath and ShellPathFromPidl are the two directions
 * of one mapping: the first stores a clean absolute path under the computer root, the second reads
 * an item's path back. The finders go by object name or by an empty window title, so a dialog must
 * have set these up before they are asked.
 */
#include "ShellPath.h"

#include "KnownFolders.h"

#include "platform/ui/OleColor.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QTreeView>

namespace shellpath {

QString TrimAtNullChar(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

bool IsWinNTPlatform() {
    return true;
}

bool IsWindows2000Family() {
    return false;
}

namespace {

// A text with a NUL inside is refused before the file system is asked, so it cannot pass for the
// shorter path in front of the NUL.
bool pathExists(const QString& path) {
    return !path.isEmpty() && !path.contains(QChar(0)) && QFileInfo::exists(path);
}

// Cleaned as text, with links left unresolved: "/home//a/../b" becomes "/home/b".
ItemIdList computerItem(const QString& path) {
    return ItemIdList(ShellRoot::Computer, QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

ItemIdList ShellPidlFromPath(const QString& path) {
    // Blanks around a name are part of it here; a path that exists only
    // without them names the trimmed item.
    if (pathExists(path))
        return computerItem(path);
    const QString trimmed = path.trimmed();
    if (pathExists(trimmed))
        return computerItem(trimmed);
    return ItemIdList();
}

QString ShellPathFromPidl(const ItemIdList& pidl) {
    if (pidl.root() == ShellRoot::Desktop && pidl.path().isEmpty())
        return SpecialFolderPathOf(QDesktop);
    return TrimAtNullChar(pidl.path());
}

QString AnsiPointerToString(const char* text) {
    return text ? QString::fromLocal8Bit(text) : QString();
}

QIcon IconHandleToPicture(const QIcon& icon, int size) {
    if (icon.isNull() || size <= 0)
        return QIcon();
    // pixmap does not enlarge: an icon holding only 16 x 16 answers a request for 32 with 16 x 16,
    // which is then doubled. The aspect ratio is kept, so 16 x 8 becomes 32 x 16.
    QPixmap picture = icon.pixmap(size, size);
    if (picture.isNull())
        return QIcon();
    // An icon without that size is scaled to it, as the namespace's are.
    if (picture.size() != QSize(size, size))
        picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(picture);
}

int32_t TranslateOleColor(uint32_t oleColor, intptr_t /*palette*/) {
    // 0x02 marks a palette-relative RGB value; other high bytes name no colour.
    const uint32_t kind = oleColor >> 24;
    // 0x020000FF loses its marker here and goes on as 0x000000FF, red. The mask has to come before
    // the translation, which would otherwise be handed the marker too.
    if (kind == 0x02)
        oleColor &= 0xFFFFFFu;
    else if (kind != 0x00 && (kind != 0x80 || !ui::IsKnownColor(oleColor)))
        return -1;
    return static_cast<int32_t>(ui::OleColorFromQColor(ui::TranslateColor(oleColor)));
}

QString CompactPathToControl(const QWidget* control, const QString& path) {
    if (!control)
        return QString();
    const QFontMetrics metrics(control->font());
    const int width = control->contentsRect().width();
    if (metrics.horizontalAdvance(path) <= width)
        return TrimAtNullChar(path);
    // Keep the last name whole where it fits and shorten the folders before it.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = path.mid(slash);
        // With a width of 200 and a name of 70, the folders get 130. The name carries its leading
        // slash, so the two parts join without a separator.
        const int room = width - metrics.horizontalAdvance(name);
        if (room > metrics.horizontalAdvance(QStringLiteral("...")))
            return TrimAtNullChar(metrics.elidedText(path.left(slash), Qt::ElideRight, room) +
                                  name);
    }
    return TrimAtNullChar(metrics.elidedText(path, Qt::ElideRight, width));
}

QLabel* FindStatusStatic(const QWidget* dialog) {
    if (!dialog)
        return nullptr;
    return dialog->findChild<QLabel*>(QString::fromLatin1(kStatusTextName));
}

QTreeView* FindTreeViewChild(const QWidget* parent) {
    if (!parent)
        return nullptr;
    for (QTreeView* tree : parent->findChildren<QTreeView*>(Qt::FindDirectChildrenOnly)) {
        if (tree->windowTitle().isEmpty())
            return tree;
    }
    return nullptr;
}

QWidget* FindNameSpaceChild(const QWidget* parent) {
    if (!parent)
        return nullptr;
    return parent->findChild<QWidget*>(QString::fromLatin1(kNameSpaceName),
                                       Qt::FindDirectChildrenOnly);
}

int HideDialogChildProc(QWidget* window, const QWidget* kept) {
    if (window && window != kept && (!kept || window->parentWidget() != kept))
        window->hide();
    return 1;
}

void HideDialogChildren(QWidget* parent, const QWidget* kept) {
    if (!parent)
        return;
    // The search covers every depth, while HideDialogChildProc looks just one parent up; deeper
    // parts of the kept window are spared by the test here. The kept window is not its own
    // ancestor, so it reaches that call and is spared there.
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        // The kept window's own parts (viewport, scroll bars) are left alone.
        if (kept && kept->isAncestorOf(child))
            continue;
        HideDialogChildProc(child, kept);
    }
}

} // namespace shellpath
