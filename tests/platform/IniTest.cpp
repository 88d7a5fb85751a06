/*
 * Writes, reads and compares whole INI files to pin down the rules of the profile calls in
 * namespace ini. The fixture gives the tests one path; writeFile puts raw bytes there, while get
 * and put pass UTF-8 literals on to the read and write calls. The read tests settle how names
 * match, how values are trimmed and cut, and when the default is used. The write tests compare the
 * bytes on disk, because reading a value back would not show a lost comment, a moved line or a
 * changed line ending.
 */
#include "FileProbe.h"
#include "TallybookTest.h"

#include "platform/ini/ProfileFile.h"

#include <QFile>

namespace {

class IniTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_path = home().path(QStringLiteral("home/t.ini"));
    }
    QString path() const { return m_path; }
    QString m_path;
    void writeFile(const QByteArray& text) const {
        QFile f(path());
        // A failed ASSERT leaves only this helper, not the test that called it, so a test would go
        // on with whatever is at the path. The macro also needs the function to return void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString get(const char* section, const char* key, const char* def = "",
                int buffer = 255) const {
        QString out;
        const int n = ini::getProfileString(QString::fromUtf8(section), QString::fromUtf8(key),
                                            QString::fromUtf8(def), &out, buffer, path());
        // The returned count must equal the length of the text handed out, after any cut; every
        // read through get checks this as well.
        EXPECT_EQ(n, out.size());
        return out;
    }
    bool put(const char* section, const char* key, const char* value) const {
        return ini::writeProfileString(QString::fromUtf8(section), QString::fromUtf8(key),
                                       QString::fromUtf8(value), path());
    }
};

} // namespace

TEST_F(IniTest, ReadsNamesInAnyCaseAndCleansValues) {
    writeFile("; comment=not a key\r\n"
              "[ProgramInit]\r\n"
              "VerifyDatabaseRev6.26=1\r\n"
              "  Spaced  =   padded value   \r\n"
              "Quoted=\"in quotes\"\r\n"
              "Single=' single '\r\n"
              "Unmatched=\"open\r\n"
              "Empty=\r\n"
              "Twice=first\r\n"
              "Twice=second\r\n"
              "NoEquals\r\n"
              "[ documentscan ]\r\n"
              "WaitTempFile=250\r\n"
              "Hebrew=\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    // Outer blanks go, but one matching pair of quotes is taken off and keeps the blanks inside
    // it, so ' single ' stays padded; a lone quote is part of the value. "Empty" exists and gives
    // empty text, not its default, while a line without an equals sign counts as no key. The first
    // of two equal keys wins. Blanks inside a section header are ignored, and a default loses its
    // trailing blanks too.
    const Case cases[] = {
        {"ProgramInit", "VerifyDatabaseRev6.26", "", "1"},
        {"PROGRAMINIT", "verifydatabaserev6.26", "", "1"},
        {"ProgramInit", "spaced", "", "padded value"},
        {"ProgramInit", "Quoted", "", "in quotes"},
        {"ProgramInit", "Single", "", " single "},
        {"ProgramInit", "Unmatched", "", "\"open"},
        {"ProgramInit", "Empty", "dflt", ""},
        {"ProgramInit", "Twice", "", "first"},
        {"ProgramInit", "NoEquals", "d", "d"},
        {"ProgramInit", "comment", "d", "d"},
        {"DocumentScan", "WaitTempFile", "", "250"},
        {"DocumentScan", "VerifyDatabaseRev6.26", "x", "x"},
        {"DocumentScan", "Hebrew", "", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
        {"Missing", "Key", "default  ", "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.section, c.key, c.def), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST_F(IniTest, ReadBufferCutsLongValues) {
    const QByteArray longValue(300, 'v');
    ASSERT_TRUE(put("S", "K", longValue.constData()));
    // One place of the buffer is not available for text: 255 gives 254 of the 300 characters, 4
    // gives 3, and 0 gives empty text.
    EXPECT_EQ(get("S", "K"), QString(254, QLatin1Char('v')));
    EXPECT_EQ(get("S", "K", "", 4), QStringLiteral("vvv"));
    EXPECT_EQ(get("S", "K", "", 0), QString());
    // A missing file gives the default without creating anything.
    EXPECT_EQ(get("S", "K", "d"), QString(254, QLatin1Char('v')));
    // Removing the file behind the reader's back also shows that the value read just before is not
    // remembered.
    QFile::remove(path());
    EXPECT_EQ(get("S", "K", "d"), QStringLiteral("d"));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniTest, WritesKeepEveryOtherLine) {
    writeFile("; settings\r\n"
              "[A]\r\n"
              "one=1\r\n"
              "\r\n"
              "[B]\r\n"
              "two=2\r\n");
    ASSERT_TRUE(put("a", "ONE", "uno"));
    ASSERT_TRUE(put("A", "three", "3"));
    ASSERT_TRUE(put("C", "four", "4"));
    // The changed key stays in its place but takes the caller's spelling, ONE for one, while the
    // header keeps its own. A new key goes after the last entry of its section, before the blank
    // line that separates it from [B]. A new section goes to the end, and added lines take the
    // file's CRLF endings.
    EXPECT_EQ(fileprobe::bytes(path()), QByteArray("; settings\r\n"
                                                   "[A]\r\n"
                                                   "ONE=uno\r\n"
                                                   "three=3\r\n"
                                                   "\r\n"
                                                   "[B]\r\n"
                                                   "two=2\r\n"
                                                   "[C]\r\n"
                                                   "four=4\r\n"));
    EXPECT_EQ(get("A", "one"), QStringLiteral("uno"));
}

TEST_F(IniTest, FirstWriteCreatesTheFile) {
    ASSERT_TRUE(put("DocumentCard", "FirstTab", "1"));
    // With no earlier lines to follow, a new file gets plain LF endings.
    EXPECT_EQ(fileprobe::bytes(path()), QByteArray("[DocumentCard]\nFirstTab=1\n"));
}

TEST_F(IniTest, WritesThatWouldBreakTheFormatAreRefused) {
    ASSERT_TRUE(put("S", "K", "v"));
    const QByteArray before = fileprobe::bytes(path());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row would read back as something else. The first value would add a section [Other]
    // holding x=1; the key K=1 would give the line K=1=v, which splits at the first equals sign
    // into K and 1=v. A key starting with a semicolon or a bracket would turn into a comment or a
    // header.
    const Case cases[] = {
        {"S", "K", "v\n[Other]\nx=1"},
        {"S", "K", "v\rw"},
        {"S]x", "K", "v"},
        {"S", "K=1", "v"},
        {"S\n", "K", "v"},
        {"S", "", "v"},
        {"S", "; c", "v"},
        {"S", "[T]", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(put(c.section, c.key, c.value)) << c.section << "/" << c.key;
        // A refusal must come before anything is written, so the whole file is compared after each
        // row.
        EXPECT_EQ(fileprobe::bytes(path()), before);
    }
}
