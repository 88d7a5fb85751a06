/*
 * Checks the routines that turn paths into shell items and back, list an item's children, read
 * attributes and types, and help with colours, icons and dialogs. An ItemIdList pairs a shell root
 * with an optional path, and the tests build such items and hand them to free functions. Tests
 * that need real files use the ShellHomeTest fixture, where at() gives a path below the test's
 * home. Some of them change state of the whole process, namely the current folder, the effective
 * user or the share root, and reset it before they end so that later tests do not inherit it.
 */
#include "ShellHome.h"

#include "ItemIdList.h"
#include "KnownFolders.h"
#include "ShellNamespace.h"
#include "ShellPath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

using namespace shellpath;

// The text is cut at its first null, so "/home/a", a null, "junk" and a second null leave
// "/home/a". QString treats null and empty strings as equal, so these checks do not tell the two
// apart.
TEST(ShellPathRoutines, TrimAtNullChar) {
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(QChar(0)) + QStringLiteral("rest"), QString()},
        {QStringLiteral("/home/a") + QChar(0) + QStringLiteral("junk") + QChar(0),
         QStringLiteral("/home/a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimAtNullChar(c.text), c.expected) << c.text.toStdString();
}

// An item written as text must read back equal, with or without a path. The paths with blanks, a
// second colon and Cyrillic letters show that only the first colon separates root from path and
// that nothing is lost in between.
TEST(ShellPathRoutines, ItemIdsRoundTripThroughText) {
    const ItemIdList items[] = {
        ItemIdList(),
        ItemIdList(ShellRoot::Desktop),
        ItemIdList(ShellRoot::Internet),
        ItemIdList(ShellRoot::ControlPanel),
        ItemIdList(ShellRoot::Printers),
        ItemIdList(ShellRoot::RecycleBin),
        ItemIdList(ShellRoot::Computer),
        ItemIdList(ShellRoot::Network),
        ItemIdList(ShellRoot::Computer, QStringLiteral("/")),
        ItemIdList(ShellRoot::Computer, QStringLiteral("/home/a b/c:d")),
        ItemIdList(ShellRoot::Desktop, QStringLiteral("/home/a/Bureau/Привет")),
        ItemIdList(ShellRoot::Network, QStringLiteral("/net/host/share")),
    };
    for (const ItemIdList& item : items) {
        const auto back = ItemIdList::fromText(item.toText());
        ASSERT_TRUE(back.has_value()) << item.toText().toStdString();
        EXPECT_EQ(*back, item) << item.toText().toStdString();
    }
    EXPECT_EQ(ItemIdList(ShellRoot::Computer, QStringLiteral("/home/a")).toText(),
              QStringLiteral("computer:/home/a"));
    EXPECT_EQ(ItemIdList(ShellRoot::Computer, QStringLiteral("/home/a")).components(),
              QStringList({QStringLiteral("home"), QStringLiteral("a")}));

    // In turn: no colon, a path that is not absolute, an unknown root, an empty root, and a root
    // name without its colon.
    for (const char* bad : {"home/a", "computer:relative", "nowhere:/tmp", ":/tmp", "desktop"})
        EXPECT_FALSE(ItemIdList::fromText(QString::fromUtf8(bad)).has_value()) << bad;
    // This case stands outside the loop because a C string would end at the null and the reader
    // would get a valid text.
    EXPECT_FALSE(ItemIdList::fromText(QStringLiteral("computer:/a") + QChar(0)).has_value());
}

TEST_F(ShellHomeTest, PidlFromPathNamesOnlyExistingItems) {
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Docs"))));
    ASSERT_TRUE(makeFile(at(QStringLiteral("Docs/ends in blank "))));
    const QString docs = at(QStringLiteral("Docs"));

    EXPECT_TRUE(ShellPidlFromPath(QString()).isNull());
    EXPECT_TRUE(ShellPidlFromPath(at(QStringLiteral("missing"))).isNull());
    // A null inside the path is refused here, not cut off as TrimAtNullChar does, although the
    // part before it names an existing folder.
    EXPECT_TRUE(ShellPidlFromPath(docs + QChar(0)).isNull());
    EXPECT_EQ(ShellPidlFromPath(docs), ItemIdList(ShellRoot::Computer, docs));
    // The closing slash is dropped, so both spellings of a folder give equal items.
    EXPECT_EQ(ShellPidlFromPath(docs + QStringLiteral("/")), ItemIdList(ShellRoot::Computer, docs));
    // A blank is part of a name here: the existing name with it wins, and a
    // path that exists only without its blanks names the trimmed item.
    EXPECT_EQ(ShellPidlFromPath(docs + QStringLiteral("/ends in blank ")).path(),
              docs + QStringLiteral("/ends in blank "));
    EXPECT_EQ(ShellPidlFromPath(QStringLiteral("  ") + docs + QStringLiteral(" ")).path(), docs);
    // A relative path is taken from the current folder.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. The check that follows is an EXPECT, which
    // goes on after a failure, so the old folder is set again in either case.
    QDir::setCurrent(userHome());
    EXPECT_EQ(ShellPidlFromPath(QStringLiteral("Docs")).path(), docs);
    QDir::setCurrent(before);

    EXPECT_EQ(ShellPathFromPidl(ShellPidlFromPath(docs)), docs);
    EXPECT_EQ(ShellPathFromPidl(ItemIdList()), QString());
    // A root without a path has no place in the file system, so it gives an empty string just as a
    // null item does.
    EXPECT_EQ(ShellPathFromPidl(ItemIdList(ShellRoot::Printers)), QString());
}

namespace {

// Keeps the order of the items, so comparing its result with a list also checks how the children
// were sorted.
QStringList names(const QList<ItemIdList>& items) {
    QStringList out;
    for (const ItemIdList& item : items)
        out << DisplayNameOf(item);
    return out;
}

// Drops to another user for the life of the object, so that a folder the
// test made private cannot be read even when the test runs as root.
class OtherUser {
public:
    // Only root needs to change user, as any other user is already bound by the folder's mode. The
    // success of the call is kept so that the destructor undoes only a change that was made.
    OtherUser() {
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    // Going back to root works because seteuid changes the effective user alone and leaves the
    // saved one at 0.
    ~OtherUser() {
        if (m_dropped)
            (void)::seteuid(0);
    }
    // A copy would switch back to root when it is destroyed, while the first object still counts
    // on the other user.
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

private:
    bool m_dropped = false;
};

} // namespace

TEST_F(ShellHomeTest, ChildrenOfAFolderWithHiddenFilesLinksAndLoops) {
    const QString top = at(QStringLiteral("top"));
    for (const char* dir : {"top/Beta", "top/alpha/inner", "top/.hidden", "top/locked/deep"})
        ASSERT_TRUE(QDir().mkpath(at(QString::fromLatin1(dir))));
    ASSERT_TRUE(makeFile(top + QStringLiteral("/note.txt"), "x"));
    ASSERT_TRUE(makeFile(top + QStringLiteral("/.dotfile")));
    // A link back up (a loop when followed) and a link to itself.
    ASSERT_TRUE(QFile::link(top, top + QStringLiteral("/up")));
    // QFile::link takes the target first and the link's name second. This link can never be
    // resolved, while "up" resolves to a real folder.
    ASSERT_TRUE(QFile::link(top + QStringLiteral("/self"), top + QStringLiteral("/self")));
    const ItemIdList folder(ShellRoot::Computer, top);

    // By default only folders that are not hidden are listed. Case is ignored in sorting, as plain
    // character order would put "Beta" before "alpha". The link "up" counts as a folder because
    // its target is one.
    EXPECT_EQ(names(ChildrenOf(folder)),
              QStringList({QStringLiteral("alpha"), QStringLiteral("Beta"),
                           QStringLiteral("locked"), QStringLiteral("up")}));
    // The first option adds files, which follow the folders: "note.txt" comes after "up". The link
    // to itself shows up here because it leads to no folder.
    EXPECT_EQ(
        names(ChildrenOf(folder, ChildOptions{true, false})),
        QStringList({QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("locked"),
                     QStringLiteral("up"), QStringLiteral("note.txt"), QStringLiteral("self")}));
    EXPECT_TRUE(
        names(ChildrenOf(folder, ChildOptions{false, true})).contains(QStringLiteral(".hidden")));
    // Children keep the route of their parent.
    for (const ItemIdList& child : ChildrenOf(folder))
        EXPECT_EQ(child.root(), ShellRoot::Computer);

    // Going down the looping link stays finite: each level lists the same.
    ItemIdList deep = folder;
    // Linux gives up a lookup after 40 links, so twenty steps through "up" still resolve. The last
    // level lists alpha, Beta, locked and up, hence the four below.
    for (int i = 0; i < 20; ++i)
        deep = ItemIdList(ShellRoot::Computer, deep.path() + QStringLiteral("/up"));
    EXPECT_EQ(ChildrenOf(deep).size(), 4);
    const ItemIdList self(ShellRoot::Computer, top + QStringLiteral("/self"));
    EXPECT_TRUE(ChildrenOf(self).isEmpty());
    // The link bit comes from the entry itself, the folder bit from what it leads to, so a link
    // that cannot be followed has the first without the second.
    EXPECT_EQ(AttributesOf(self) & SFGAO_LINK, SFGAO_LINK);
    EXPECT_EQ(AttributesOf(self) & SFGAO_FOLDER, 0u);

    // A folder that cannot be read has no children and no sub-folders.
    const QString locked = top + QStringLiteral("/locked");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    {
        // The block ends before the mode is set back, because only the folder's owner or root may
        // change it.
        const OtherUser other;
        const ItemIdList item(ShellRoot::Computer, locked);
        EXPECT_TRUE(ChildrenOf(item).isEmpty());
        // The folder does hold "deep", so the bit would be set if the folder could be read.
        EXPECT_EQ(uint32_t(AttributesOf(item)) & SFGAO_HASSUBFOLDER, 0u);
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

TEST_F(ShellHomeTest, AttributesOfFilesFoldersAndRoots) {
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("parent/child"))));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("empty"))));
    ASSERT_TRUE(makeFile(at(QStringLiteral("file.txt")), "text"));
    ASSERT_TRUE(makeFile(at(QStringLiteral(".secret"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("parent")), at(QStringLiteral("link"))));
    // All bits in set must be present and none of those in clear; bits in neither are not checked.
    // A clear of 0xFFFFFFFF therefore demands a result of exactly 0, as for a missing file or a
    // null item.
    const struct {
        ItemIdList item;
        uint32_t set;
        uint32_t clear;
    } cases[] = {
        {ItemIdList(ShellRoot::Computer, at(QStringLiteral("parent"))),
         SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_DROPTARGET, SFGAO_LINK},
        {ItemIdList(ShellRoot::Computer, at(QStringLiteral("empty"))),
         SFGAO_FILESYSTEM | SFGAO_FOLDER, SFGAO_HASSUBFOLDER},
        {ItemIdList(ShellRoot::Computer, at(QStringLiteral("file.txt"))),
         SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANRENAME, SFGAO_FOLDER | SFGAO_GHOSTED},
        {ItemIdList(ShellRoot::Computer, at(QStringLiteral(".secret"))), SFGAO_GHOSTED, 0},
        {ItemIdList(ShellRoot::Computer, at(QStringLiteral("link"))),
         SFGAO_LINK | SFGAO_FOLDER | SFGAO_HASSUBFOLDER, 0},
        {ItemIdList(ShellRoot::Computer, at(QStringLiteral("missing"))), 0, 0xFFFFFFFFu},
        {ItemIdList(ShellRoot::Computer), SFGAO_FOLDER | SFGAO_HASSUBFOLDER, SFGAO_FILESYSTEM},
        {ItemIdList(ShellRoot::Printers), SFGAO_FOLDER, SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER},
        {ItemIdList(), 0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        // The result is signed, so it is made unsigned before it is masked and compared with the
        // unsigned columns.
        const uint32_t bits = uint32_t(AttributesOf(c.item));
        EXPECT_EQ(bits & c.set, c.set) << c.item.toText().toStdString();
        EXPECT_EQ(bits & c.clear, 0u) << c.item.toText().toStdString();
    }
    // The sign bit is the sub-folder bit.
    EXPECT_LT(AttributesOf(ItemIdList(ShellRoot::Computer, at(QStringLiteral("parent")))), 0);
}

TEST_F(ShellHomeTest, ExeTypeFromTheFileHeader) {
    // An MZ file keeps the offset of its newer header as a little-endian number at 0x3C. The byte
    // 0x40 there, followed by zeros, gives offset 64, which is where the PE mark is put.
    QByteArray pe(128, '\0');
    pe.replace(0, 2, "MZ");
    pe[0x3C] = char(0x40);
    // The length is given because the mark contains nulls, at which a plain C string would end.
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    QByteArray ne = pe;
    ne.replace(0x40, 2, "NE");
    // These 64 bytes end just where a newer header could begin, and their offset field is zero, so
    // only the DOS type is left. The two-byte file below does not even reach that field.
    QByteArray dos(64, '\0');
    dos.replace(0, 2, "MZ");
    QByteArray shortDos("MZ");
    // The type must come from the content. The ELF literal is split after \x7f because the E that
    // follows is a hex digit and would be read as part of the escape.
    const struct {
        const char* name;
        QByteArray content;
        int expected;
    } cases[] = {
        {"app.exe", pe, QWin32Type},
        {"old.exe", ne, QWin16Type},
        {"dos.com", dos, QDosType},
        {"tiny.exe", shortDos, QDosType},
        {"elf",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7),
         QNotExeType},
        {"empty", QByteArray(), QNotExeType},
    };
    for (const auto& c : cases) {
        const QString path = at(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeFile(path, c.content));
        EXPECT_EQ(ExeTypeOf(path), c.expected) << c.name;
    }
    EXPECT_EQ(ExeTypeOf(userHome()), QNotExeType);
    EXPECT_EQ(ExeTypeOf(at(QStringLiteral("missing"))), QNotExeType);
}

TEST_F(ShellHomeTest, NamesParentsAndContainment) {
    // Makes the folder named Desktop the user's desktop, which is why "On desk" is later listed
    // among the children of the Desktop root.
    writeUserDirs({{"XDG_DESKTOP_DIR", QStringLiteral("Desktop")}});
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Desktop/On desk"))));
    ASSERT_TRUE(QDir().mkpath(home().path(QStringLiteral("net/host/share"))));
    SetShareRoot(home().path(QStringLiteral("net")));

    const ItemIdList desktop(ShellRoot::Desktop);
    const ItemIdList homeItem(ShellRoot::Desktop, userHome());
    const ItemIdList onDesk(ShellRoot::Desktop, at(QStringLiteral("Desktop/On desk")));
    const ItemIdList host(ShellRoot::Network, home().path(QStringLiteral("net/host")));
    const ItemIdList share(ShellRoot::Network, home().path(QStringLiteral("net/host/share")));
    const ItemIdList fsRoot(ShellRoot::Computer, QStringLiteral("/"));

    // The fixed entries come first in their own order, and the content of the desktop folder
    // follows them.
    EXPECT_EQ(
        names(ChildrenOf(desktop)),
        QStringList({QStringLiteral("Home"), QStringLiteral("Computer"), QStringLiteral("Network"),
                     QStringLiteral("Trash"), QStringLiteral("On desk")}));
    EXPECT_EQ(ChildrenOf(ItemIdList(ShellRoot::Network)), QList<ItemIdList>({host}));
    // value(0) gives a null item for an empty list, so the check would fail instead of stopping
    // the program.
    EXPECT_EQ(ChildrenOf(ItemIdList(ShellRoot::Computer)).value(0), fsRoot);
    EXPECT_EQ(DisplayNameOf(fsRoot), QStringLiteral("File System"));
    EXPECT_EQ(TypeNameOf(desktop), QStringLiteral("System Folder"));
    EXPECT_FALSE(TypeNameOf(homeItem).isEmpty());

    // The parent depends on the root as well as the path. The home and "On desk" were reached from
    // the Desktop root, so their parent is that root and not the folder above them on disk.
    // Followed upwards, "/usr" leads to "/", then Computer, then Desktop, then a null item.
    const struct {
        ItemIdList item;
        ItemIdList parent;
    } parents[] = {
        {desktop, ItemIdList()},
        {ItemIdList(ShellRoot::Computer), desktop},
        {homeItem, desktop},
        {onDesk, desktop},
        {host, ItemIdList(ShellRoot::Network)},
        {share, host},
        {fsRoot, ItemIdList(ShellRoot::Computer)},
        {ItemIdList(ShellRoot::Computer, QStringLiteral("/usr")), fsRoot},
    };
    for (const auto& p : parents)
        EXPECT_EQ(ParentOf(p.item), p.parent) << p.item.toText().toStdString();

    EXPECT_TRUE(Contains(desktop, share));
    EXPECT_TRUE(Contains(ItemIdList(ShellRoot::Network), share));
    EXPECT_FALSE(Contains(ItemIdList(ShellRoot::Network), homeItem));
    // Containment goes by path and not by route: the home item has the Desktop root, yet Computer
    // contains it.
    EXPECT_TRUE(Contains(ItemIdList(ShellRoot::Computer), homeItem));
    EXPECT_TRUE(Contains(homeItem, ItemIdList(ShellRoot::Computer, at(QStringLiteral("x/y")))));
    // Guards against comparing bare prefixes: a home of "/home/u" must not contain "/home/u2".
    EXPECT_FALSE(
        Contains(homeItem, ItemIdList(ShellRoot::Computer, userHome() + QStringLiteral("2"))));
    EXPECT_FALSE(Contains(ItemIdList(ShellRoot::Printers), homeItem));
    // Without this the fixture's temporary folder would stay the share root for the tests that
    // follow.
    SetShareRoot(QString());
}

// Red sits in the lowest byte, then green, then blue. The high byte 0x02 is dropped, while 0x80
// makes the low part an index of a system colour, where 8 is the palette's text colour. An index
// out of range, such as 0x63, or the high byte 0x40 gives -1.
TEST(ShellPathRoutines, OleColours) {
    EXPECT_EQ(TranslateOleColor(0x0000FF), 0x0000FF);
    EXPECT_EQ(TranslateOleColor(0x02123456), 0x123456);
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::Text);
    EXPECT_EQ(TranslateOleColor(0x80000008),
              int32_t(text.red() | text.green() << 8 | text.blue() << 16));
    EXPECT_EQ(TranslateOleColor(0x80000063), -1);
    EXPECT_EQ(TranslateOleColor(0x40000000), -1);
}

TEST(ShellPathRoutines, IconsBecomePicturesOfTheAskedSize) {
    QPixmap large(48, 48);
    large.fill(Qt::red);
    // QIcon by itself returns no pixmap larger than its source, so asking for 32 from these 8
    // pixels shows that the routine scales up.
    QPixmap tiny(8, 8);
    tiny.fill(Qt::blue);
    const struct {
        const char* what;
        QIcon icon;
        int size;
        QSize expected; // empty for a null picture
    } cases[] = {
        {"small from large", QIcon(large), 16, {16, 16}},
        {"large from large", QIcon(large), 32, {32, 32}},
        {"large from tiny", QIcon(tiny), 32, {32, 32}},
        {"no icon", QIcon(), 16, {}},
        {"no size", QIcon(large), 0, {}},
    };
    for (const auto& c : cases) {
        const QIcon picture = IconHandleToPicture(c.icon, c.size);
        // A default QSize is -1 by -1 and counts as empty, so the rows with {} expect a null
        // picture.
        EXPECT_EQ(picture.isNull(), c.expected.isEmpty()) << c.what;
        if (!picture.isNull()) {
            // The picture must hold the asked size alone, without the 48 pixel source beside it.
            EXPECT_EQ(picture.availableSizes(), QList<QSize>{c.expected}) << c.what;
        }
    }
}

TEST(ShellPathRoutines, DialogPartsAndCompactPaths) {
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* container = new QWidget(&dialog);
    container->setObjectName(QString::fromLatin1(kNameSpaceName));
    auto* nested = new QTreeWidget(container);
    // Made before the tree that should be found, so a search that took the first tree among the
    // dialog's children would return this one.
    auto* titled = new QTreeWidget(&dialog);
    titled->setWindowTitle(QStringLiteral("named"));
    auto* tree = new QTreeWidget(&dialog);
    auto* status = new QLabel(&dialog);
    layout->addWidget(container);
    layout->addWidget(titled);
    layout->addWidget(tree);
    layout->addWidget(status);

    // The search passes over the titled tree and does not go down into the container. The nested
    // tree is found only when the container is the starting point, as in the next check.
    EXPECT_EQ(FindTreeViewChild(&dialog), tree);
    EXPECT_EQ(FindTreeViewChild(FindNameSpaceChild(&dialog)), nested);
    EXPECT_EQ(FindTreeViewChild(nullptr), nullptr);
    // The label is already in the dialog but has no name yet, so it is the object name that
    // identifies it.
    EXPECT_EQ(FindStatusStatic(&dialog), nullptr);
    status->setObjectName(QString::fromLatin1(kStatusTextName));
    EXPECT_EQ(FindStatusStatic(&dialog), status);

    EXPECT_EQ(CompactPathToControl(nullptr, QStringLiteral("/a/b")), QString());
    status->setFixedWidth(2000);
    EXPECT_EQ(CompactPathToControl(status, QStringLiteral("/home/a/file")),
              QStringLiteral("/home/a/file"));
    // The width is measured in the label's own font, so the path is too long for it whichever font
    // the machine has.
    status->setFixedWidth(
        status->fontMetrics().horizontalAdvance(QStringLiteral("/x/.../name.txt")) + 4);
    const QString longPath = QStringLiteral("/a/very/long/path/with/many/folders/name.txt");
    const QString shortened = CompactPathToControl(status, longPath);
    EXPECT_LT(shortened.size(), longPath.size());
    // Shortening takes from the folders in the middle and keeps the file name whole.
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("/name.txt"))) << shortened.toStdString();

    // Keeping nothing hides everything; keeping the container spares it and its children.
    dialog.show();
    HideDialogChildren(&dialog, container);
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents, so
    // the nested tree has to be checked separately.
    EXPECT_FALSE(container->isHidden());
    EXPECT_FALSE(nested->isHidden());
    EXPECT_TRUE(tree->isHidden());
    // With null as the widget to keep, even the container spared by the call above is hidden.
    EXPECT_EQ(HideDialogChildProc(container, nullptr), 1);
    EXPECT_TRUE(container->isHidden());
}
