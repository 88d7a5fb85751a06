// Which folders stand for the desktop, and how shortcuts are read.

#include "TallybookTest.h"

#include "controls/shellwatch/DesktopRoots.h"
#include "controls/shellwatch/MShellLink.h"
#include "platform/inotify/MountTable.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using fswatch::MountEntry;

TEST(MountTableTest, LinesGiveMountPointTypeAndSourceWithEscapesUndone) {
    struct Case {
        const char* line;
        MountEntry expected;
    };
    // The number of optional fields before the lone dash varies: none in the first line, two
    // (shared:45 and master:1) in the second. Type and source must therefore be found from the
    // dash, not at a fixed position. Octal \040 in a mount point becomes a blank, and a line
    // without this shape gives three empty strings.
    const Case cases[] = {
        {"27 1 254:0 / / rw,relatime - ext4 /dev/vda rw", {"/", "ext4", "/dev/vda"}},
        {"90 27 8:17 / /media/u/My\\040Disk rw,nosuid shared:45 master:1 - vfat /dev/sdb1 rw",
         {"/media/u/My Disk", "vfat", "/dev/sdb1"}},
        {"91 27 0:50 / /net/srv rw - nfs4 srv:/export rw", {"/net/srv", "nfs4", "srv:/export"}},
        {"not a mount line", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const MountEntry e = fswatch::ParseMountInfoLine(QString::fromUtf8(c.line));
        EXPECT_EQ(e.mountPoint, c.expected.mountPoint);
        EXPECT_EQ(e.fsType, c.expected.fsType);
        EXPECT_EQ(e.source, c.expected.source);
    }
}

TEST(DesktopRootsTest, TheHomeAndTheDrivesButNotTheSystemsTrees) {
    // /data/archive gives no root because /data already covers it, and /home gives none beside the
    // home folder itself. Under /run the two entries part: the exfat card stays, the tmpfs of
    // /run/user/1000 goes.
    const std::vector<MountEntry> mounts = {
        {"/", "ext4", "/dev/vda"},
        {"/proc", "proc", "proc"},
        {"/boot", "ext4", "/dev/vda1"},
        {"/home", "ext4", "/dev/vdb"},
        {"/data", "xfs", "/dev/vdc"},
        {"/data/archive", "xfs", "/dev/vdd"},
        {"/media/u/Stick", "vfat", "/dev/sdb1"},
        {"/run/media/u/Card", "exfat", "/dev/mmcblk0p1"},
        {"/run/user/1000", "tmpfs", "tmpfs"},
        {"/net/srv", "nfs4", "srv:/export"},
        {"/snap/core/1", "squashfs", "/dev/loop0"},
        {"/mnt/scratch", "tmpfs", "tmpfs"},
    };
    EXPECT_EQ(shellwatch::DesktopRootsFrom(mounts, "/home/u"),
              (QStringList{"/home/u", "/data", "/media/u/Stick", "/run/media/u/Card", "/net/srv"}));
    // No mounts and an empty home give an empty list, not a list with one empty string.
    EXPECT_EQ(shellwatch::DesktopRootsFrom({}, ""), QStringList());
}

TEST(DesktopRootsTest, ASettingsListIsCleaned) {
    // "/a/b" is dropped although the "/a" that covers it comes later in the list. "/ab" stays: it
    // shares the letters of "/a" but does not lie inside that folder.
    EXPECT_EQ(shellwatch::DistinctRoots({" /a/b ", "/a", "relative", "", "/c/", "/a", "/ab"}),
              (QStringList{"/a", "/c", "/ab"}));
}

TEST(ShortcutFileTest, OnlyALinkToADocumentGivesATarget) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray text;
        bool read;
        QString target;
    };
    // The oversized text is a valid link followed by one comment line of kMaxShortcutBytes
    // characters, so its size alone can refuse it.
    const std::vector<Case> cases = {
        {"file URL", "[Desktop Entry]\nType=Link\nURL=file:///home/u/My%20Doc.pdf\nIcon=x\n", true,
         "/home/u/My Doc.pdf"},
        {"plain path with an escaped blank", "[Desktop Entry]\nURL=/home/u/a\\sb.txt\nType=Link\n",
         true, "/home/u/a b.txt"},
        {"a key of another group",
         "[Other]\nType=Link\nURL=/x\n[Desktop Entry]\nName=n\n",
         false,
         {}},
        {"an application", "[Desktop Entry]\nType=Application\nExec=rm -rf /\n", false, {}},
        {"a web address", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n", false, {}},
        {"larger than a shortcut",
         "[Desktop Entry]\nType=Link\nURL=/x\n" + QByteArray(MShellLink::kMaxShortcutBytes, '#'),
         false,
         {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("s.desktop");
        QFile f(path);
        // All cases share one path; Truncate keeps the tail of a longer earlier text out of a
        // shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the buffered text, so the reader below sees the whole file.
        f.close();
        MShellLink::ShortcutFields fields;
        // A marker value shows that a refused file leaves the caller's target as it was.
        fields.targetPath = "kept";
        EXPECT_EQ(MShellLink::ReadShortcutFile(path, fields), c.read);
        EXPECT_EQ(fields.targetPath, c.read ? c.target : QStringLiteral("kept"));
    }
    MShellLink::ShortcutFields none;
    EXPECT_FALSE(MShellLink::ReadShortcutFile(dir.filePath("missing.desktop"), none));
}

} // namespace
