/*
 * Runs the registry calls against their JSON store files, one per hive, in the settings folder of
 * the test's home. Most tests write with setValue or createKey and judge the Status and the Value
 * that come back; others look at the store itself through fileprobe, to check its format, its mode
 * and whether it was written at all. Together they fix three rules: names match in any letter
 * case, a damaged store is reported and left alone, and a file is replaced whole or not at all.
 */
#include "FileProbe.h"
#include "TallybookTest.h"

#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SecureFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using registry::Status;
using registry::Value;

namespace {

class RegistryTest : public TallybookTest {
protected:
    // Two levels deep, so the parent SOFTWARE exists only through the key below it.
    const QString key = QStringLiteral("SOFTWARE\\Tallybook");
};

} // namespace

TEST_F(RegistryTest, ValuesRoundTripWhateverTheLetterCaseOfNames) {
    // No key is created first: setValue makes the key it needs.
    ASSERT_EQ(registry::setValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("Language"),
                                 Value::ofText(QStringLiteral("HEB"))),
              Status::Ok);
    // The largest 32-bit number, which a signed conversion on the way to the file or back would
    // turn into -1.
    ASSERT_EQ(registry::setValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("Count"),
                                 Value::ofNumber(0xFFFFFFFFu)),
              Status::Ok);
    struct Case {
        const char* key;
        const char* name;
        Status status;
    };
    // Besides letter case, leading, doubled and trailing backslashes in a key path make no
    // difference.
    const Case cases[] = {
        {"SOFTWARE\\Tallybook", "Language", Status::Ok},
        {"software\\TALLYBOOK", "language", Status::Ok},
        {"\\SOFTWARE\\\\Tallybook\\", "LANGUAGE", Status::Ok},
        {"SOFTWARE\\Tallybook", "Missing", Status::NotFound},
        {"SOFTWARE\\Other", "Language", Status::NotFound},
    };
    for (const Case& c : cases) {
        Value v;
        EXPECT_EQ(registry::queryValue(HKEY_LOCAL_MACHINE, QString::fromLatin1(c.key),
                                       QString::fromLatin1(c.name), 255, &v),
                  c.status)
            << c.key << " " << c.name;
        if (c.status == Status::Ok) {
            EXPECT_EQ(v.textWithNul(), QStringLiteral("HEB") + QChar(0));
            // Three letters and the terminating NUL, which counts towards the size.
            EXPECT_EQ(v.size(), 4);
        }
    }
    Value n;
    // A buffer of 4 is exactly the four bytes of a REG_DWORD.
    ASSERT_EQ(registry::queryValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("count"), 4, &n),
              Status::Ok);
    EXPECT_EQ(n.type, REG_DWORD);
    EXPECT_EQ(n.number, 0xFFFFFFFFu);
    // Other hives keep their own files.
    Value other;
    EXPECT_EQ(registry::queryValue(HKEY_USERS, key, QStringLiteral("Language"), 255, &other),
              Status::NotFound);
    // A handle that is no known hive gets a status of its own, so a caller can tell it from a
    // missing value.
    EXPECT_EQ(registry::queryValue(0x1234u, key, QStringLiteral("Language"), 255, &other),
              Status::BadHive);
}

TEST_F(RegistryTest, KeysOpenWhenTheyOrTheirSubKeysExist) {
    EXPECT_EQ(registry::openKey(HKEY_LOCAL_MACHINE, key), Status::NotFound);
    // Only the deepest key is created; the two above it must open because something lies below
    // them.
    ASSERT_EQ(registry::createKey(HKEY_LOCAL_MACHINE, key + QStringLiteral("\\Sub")), Status::Ok);
    EXPECT_EQ(registry::openKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE")), Status::Ok);
    EXPECT_EQ(registry::openKey(HKEY_LOCAL_MACHINE, key), Status::Ok);
    // A match covers whole parts of the path: SOFT begins the text SOFTWARE but names no key.
    EXPECT_EQ(registry::openKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFT")), Status::NotFound);
}

TEST_F(RegistryTest, BufferSizeCountsTheTerminatingNul) {
    struct Case {
        int length;
        bool terminated;
        int buffer;
        Status status;
    };
    // 254 characters and a NUL make 255 and fit; 255 and a NUL make 256 and do not. Without the
    // NUL the limit moves up by one, to 255 characters. In the last row an empty text is Ok even
    // for a buffer of 0.
    const Case cases[] = {
        {254, true, 255, Status::Ok},  {255, true, 255, Status::MoreData},
        {255, false, 255, Status::Ok}, {256, false, 255, Status::MoreData},
        {0, true, 0, Status::Ok},
    };
    for (const Case& c : cases) {
        Value v = Value::ofText(QString(c.length, QLatin1Char('x')));
        v.terminated = c.terminated;
        ASSERT_EQ(registry::setValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("V"), v), Status::Ok);
        Value out;
        EXPECT_EQ(
            registry::queryValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("V"), c.buffer, &out),
            c.status)
            << c.length << " " << c.terminated;
        // The type is filled in even when the answer is MoreData, so a caller with too small a
        // buffer still learns what is stored.
        EXPECT_EQ(out.type, REG_SZ);
    }
}

TEST_F(RegistryTest, StoreFileIsOwnerOnlyReadableJson) {
    ASSERT_EQ(registry::setValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("Provider"),
                                 Value::ofText(QStringLiteral("SQLOLEDB"))),
              Status::Ok);
    ASSERT_EQ(registry::setTextWithoutNul(HKEY_LOCAL_MACHINE, key, QStringLiteral("Raw"),
                                          QStringLiteral("abc")),
              Status::Ok);
    const QString file = registry::hiveFile(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(file, AppPaths::settingsDir() + QStringLiteral("/HKEY_LOCAL_MACHINE.json"));
    EXPECT_EQ(fileprobe::mode(file), 0600);
    // Parsed here with Qt and not through the registry calls, so an error made alike in writing
    // and reading cannot hide.
    const QJsonObject root = QJsonDocument::fromJson(fileprobe::bytes(file)).object();
    EXPECT_EQ(root.value(QStringLiteral("hive")).toString(), QStringLiteral("HKEY_LOCAL_MACHINE"));
    // The whole key path, backslashes included, is one member name; keys are not nested objects.
    const QJsonObject values = root.value(QStringLiteral("keys")).toObject().value(key).toObject();
    // Comparing the complete object shows that ordinary text has no "nul" member; just the text
    // stored without its NUL carries one, set to false.
    EXPECT_EQ(values.value(QStringLiteral("Provider")).toObject(),
              QJsonObject({{QStringLiteral("type"), QStringLiteral("REG_SZ")},
                           {QStringLiteral("data"), QStringLiteral("SQLOLEDB")}}));
    EXPECT_EQ(values.value(QStringLiteral("Raw")).toObject().value(QStringLiteral("nul")),
              QJsonValue(false));
    // Only the store itself is left in the folder: no temporary files.
    EXPECT_EQ(QDir(AppPaths::settingsDir()).entryList(QDir::Files),
              QStringList({QStringLiteral("HKEY_LOCAL_MACHINE.json")}));
}

TEST_F(RegistryTest, DamagedStoreIsNeverOverwritten) {
    const QString file = registry::hiveFile(HKEY_LOCAL_MACHINE);
    // The first entry is no JSON and the second has an array at its root. The others parse but
    // hold impossible values: a type number of 9.5e9, above the 32-bit limit of 4294967295, a
    // number as the data of a text, a negative REG_DWORD, and binary data that is absent.
    const QByteArray damaged[] = {
        "{not json",
        "[]",
        "{\"keys\": {\"K\": {\"V\": {\"type\": 9.5e9}}}}",
        "{\"keys\": {\"K\": {\"V\": {\"type\": \"REG_SZ\", \"data\": 3}}}}",
        "{\"keys\": {\"K\": {\"V\": {\"type\": \"REG_DWORD\", \"data\": -1}}}}",
        "{\"keys\": {\"K\": {\"V\": {\"type\": \"REG_BINARY\"}}}}"};
    for (const QByteArray& text : damaged) {
        ASSERT_TRUE(securefile::writeAtomically(file, text));
        Value v;
        EXPECT_EQ(registry::queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("V"),
                                       255, &v),
                  Status::BadStore)
            << text.constData();
        // The write goes to another key than the damaged one and is still refused. Starting again
        // from an empty store would wipe out whatever could be rescued from the file.
        EXPECT_EQ(registry::setValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("V"),
                                     Value::ofText(QStringLiteral("x"))),
                  Status::BadStore);
        EXPECT_EQ(fileprobe::bytes(file), text);
    }
}

TEST_F(RegistryTest, DeleteValue) {
    ASSERT_EQ(registry::setValue(HKEY_CURRENT_USER, key, QStringLiteral("A"),
                                 Value::ofText(QStringLiteral("1"))),
              Status::Ok);
    // Stored as A and deleted as a; the second delete finds nothing and says so.
    EXPECT_EQ(registry::deleteValue(HKEY_CURRENT_USER, key, QStringLiteral("a")), Status::Ok);
    EXPECT_EQ(registry::deleteValue(HKEY_CURRENT_USER, key, QStringLiteral("a")), Status::NotFound);
    Value v;
    EXPECT_EQ(registry::queryValue(HKEY_CURRENT_USER, key, QStringLiteral("A"), 255, &v),
              Status::NotFound);
}

TEST_F(RegistryTest, AtomicWriteReplacesWholeOrNothing) {
    const QString target = home().path(QStringLiteral("home/f.txt"));
    ASSERT_TRUE(securefile::writeAtomically(target, "one"));
    ASSERT_TRUE(securefile::writeAtomically(target, "two"));
    EXPECT_EQ(fileprobe::bytes(target), QByteArray("two"));
    EXPECT_EQ(fileprobe::mode(target), 0600);
    // A folder in the way: the write fails and leaves no temporary file behind.
    const QString blocked = home().path(QStringLiteral("home/blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inner")));
    // The target is a folder with something in it, which a file cannot replace.
    EXPECT_FALSE(securefile::writeAtomically(blocked, "x"));
    EXPECT_EQ(QDir(home().path(QStringLiteral("home"))).entryList(QDir::Files),
              QStringList({QStringLiteral("f.txt")}));
}

// A write waits for the disk: one that leaves the store as it was is not
// made, and one that changes it still is.
TEST_F(RegistryTest, AChangeThatLeavesTheStoreAsItWasIsNotWrittenAgain) {
    const QString file = registry::hiveFile(HKEY_CURRENT_USER);
    const QString name = QStringLiteral("LastFolder");
    // Creates the store, so that the first row below already has a file to compare with.
    ASSERT_EQ(registry::setValue(HKEY_CURRENT_USER, key, name, Value::ofText("7")), Status::Ok);
    // The rows share one store and depend on their order: 7 stays until the third row writes 8,
    // which the fourth must then leave in place.
    const struct {
        const char* what;
        std::function<Status()> change;
        bool written;
        const char* value;
    } cases[] = {
        {"the key made again", [&] { return registry::createKey(HKEY_CURRENT_USER, key); }, false,
         "7"},
        {"the same value again",
         [&] { return registry::setValue(HKEY_CURRENT_USER, key, name, Value::ofText("7")); },
         false, "7"},
        {"another value",
         [&] { return registry::setValue(HKEY_CURRENT_USER, key, name, Value::ofText("8")); }, true,
         "8"},
        {"a key of its own",
         [&] { return registry::createKey(HKEY_CURRENT_USER, key + QStringLiteral("\\Columns")); },
         true, "8"},
    };
    for (const auto& c : cases) {
        const unsigned long long before = fileprobe::inode(file);
        ASSERT_NE(before, 0u) << c.what;
        EXPECT_EQ(c.change(), Status::Ok) << c.what;
        // An atomic write puts a new file in place of the old one, so a changed inode number tells
        // that a write took place; equal contents could not tell.
        EXPECT_EQ(fileprobe::inode(file) != before, c.written) << c.what;
        Value read;
        ASSERT_EQ(registry::queryValue(HKEY_CURRENT_USER, key, name, 100, &read), Status::Ok)
            << c.what;
        EXPECT_EQ(read.text, QString::fromLatin1(c.value)) << c.what;
    }
}
