/*
 * Checks the item that describes one shell entry, first on its own and then as filled from an id
 * list. The plain tests read the flags of an empty item and of attribute bits set by hand. The
 * last test refills a single shared item with a folder, a program file, virtual and root entries
 * and the null list, so anything kept from an earlier fill would show.
 */
#include "ShellHome.h"

#include "ShellItem.h"
#include "ShellPath.h"

#include <QDir>

#include <memory>

using namespace shellpath;

namespace {
class ShellItemFillTest : public ShellHomeTest {};
} // namespace

TEST(ShellItem, ANewItemIsEmptyAndVirtual) {
    const ShellItem item;
    EXPECT_EQ(item.Name(), QString());
    EXPECT_TRUE(item.IsVirtual());
    EXPECT_FALSE(item.IsFolder());
    EXPECT_FALSE(item.IsShared());
    EXPECT_FALSE(item.HasSubFolder());
    EXPECT_TRUE(item.PIDL().isNull());
    EXPECT_TRUE(item.SmallIcon().isNull());
    EXPECT_TRUE(item.LargeIcon().isNull());
    EXPECT_EQ(item.ExeType(), QNotExeType);
    EXPECT_EQ(item.Attributes(), 0);
}

TEST(ShellItem, HasSubFolderIsTheSignBit) {
    ShellItem item;
    // SFGAO_HASSUBFOLDER is the top bit, 0x80000000, so the signed value turns negative. An
    // attribute test written as "greater than zero" would miss it.
    item.SetItemAttributes(int32_t(SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM));
    EXPECT_LT(item.Attributes(), 0);
    EXPECT_TRUE(item.HasSubFolder());
    EXPECT_FALSE(item.IsVirtual());
    item.SetItemAttributes(int32_t(SFGAO_SHARE | SFGAO_FOLDER));
    EXPECT_TRUE(item.IsShared());
    EXPECT_TRUE(item.IsFolder());
    // Virtual means that SFGAO_FILESYSTEM is absent, and this second set of bits replaced the
    // first, which had it.
    EXPECT_TRUE(item.IsVirtual());
}

TEST_F(ShellItemFillTest, FillDescribesFoldersFilesAndVirtualItems) {
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Papers/2024"))));
    // The smallest file that passes for a Windows program: "MZ" at the start, the header's offset
    // 0x40 stored at 0x3C, and the signature at that offset. The length 4 is given because the
    // signature contains zero bytes.
    QByteArray pe(128, '\0');
    pe.replace(0, 2, "MZ");
    pe[0x3C] = char(0x40);
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    ASSERT_TRUE(makeFile(at(QStringLiteral("setup.exe")), pe));

    // All holders share one item and see each refill.
    const auto item = std::make_shared<ShellItem>();
    const std::shared_ptr<ShellItem> holder = item;

    FillShellItem(*item, ShellPidlFromPath(at(QStringLiteral("Papers"))));
    EXPECT_FALSE(holder->IsVirtual());
    EXPECT_EQ(holder->Name(), at(QStringLiteral("Papers")));
    EXPECT_EQ(holder->FullPath(), at(QStringLiteral("Papers")));
    EXPECT_EQ(holder->DisplayName(), QStringLiteral("Papers"));
    EXPECT_TRUE(holder->IsFolder());
    EXPECT_TRUE(holder->HasSubFolder());
    EXPECT_EQ(holder->ExeType(), QNotExeType);
    EXPECT_FALSE(holder->Description().isEmpty());
    EXPECT_EQ(holder->PIDL(), ShellPidlFromPath(at(QStringLiteral("Papers"))));
    // One icon object behind every read.
    EXPECT_EQ(holder->SmallIcon().cacheKey(), holder->SmallIcon().cacheKey());

    FillShellItem(*item, ShellPidlFromPath(at(QStringLiteral("setup.exe"))));
    EXPECT_EQ(holder->ExeType(), QWin32Type);
    EXPECT_FALSE(holder->IsFolder());
    EXPECT_FALSE(holder->HasSubFolder());

    // A virtual item: no path, named by its display name; nothing of the
    // file survives.
    FillShellItem(*item, ItemIdList(ShellRoot::Computer));
    EXPECT_TRUE(holder->IsVirtual());
    EXPECT_EQ(holder->FullPath(), QString());
    EXPECT_EQ(holder->Name(), QStringLiteral("Computer"));
    EXPECT_EQ(holder->ExeType(), QNotExeType);
    EXPECT_EQ(holder->Description(), QStringLiteral("System Folder"));
    EXPECT_TRUE(holder->IsFolder());

    // The file-system root.
    FillShellItem(*item, ItemIdList(ShellRoot::Computer, QStringLiteral("/")));
    // The same root as before, but with a path, which makes it a file-system entry.
    EXPECT_FALSE(holder->IsVirtual());
    EXPECT_EQ(holder->Name(), QStringLiteral("/"));
    EXPECT_EQ(holder->DisplayName(), QStringLiteral("File System"));

    // The null list empties the item.
    FillShellItem(*item, ItemIdList());
    EXPECT_EQ(holder->Name(), QString());
    EXPECT_EQ(holder->Attributes(), 0);
    EXPECT_TRUE(holder->PIDL().isNull());
}
