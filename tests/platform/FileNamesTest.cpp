/*
 * Checks how file names are cleaned and shortened: invisible format characters are dropped, names
 * are cut to 255 bytes of UTF-8, and numbers are put in before the extension. The functions take
 * and return plain strings, so tables of cases suffice and no file is touched.
 */
#include "platform/core/FileNames.h"

#include <gtest/gtest.h>

namespace {

using namespace filenames;

TEST(FileNamesTest, FormatCharactersGoAndEverythingSeenStays) {
    const struct {
        const char* label;
        QString given;
        QString kept;
    } cases[] = {
        {"an override that shows txt.exe as exe.txt", QStringLiteral("a\u202Etxt.exe"),
         QStringLiteral("atxt.exe")},
        {"embeddings and isolates", QStringLiteral("\u202Ax\u202C\u2066y\u2069\u2067z\u2068"),
         QStringLiteral("xyz")},
        {"zero-width characters and the byte-order mark",
         QStringLiteral("in\u200Bvo\u200Cic\u200De\u2060\uFEFF"), QStringLiteral("invoice")},
        {"marks and a soft hyphen", QStringLiteral("re\u00ADport\u200E\u200F\u061C"),
         QStringLiteral("report")},
        {"a tag character beyond the first plane", QStringLiteral("flag\U000E0041"),
         QStringLiteral("flag")},
        {"right-to-left letters, a picture beyond the first plane and blanks stay",
         QStringLiteral("\u05D3\u05D5\u05D7 2024 \U0001F4C4"),
         QStringLiteral("\u05D3\u05D5\u05D7 2024 \U0001F4C4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DropFormatCharacters(c.given), c.kept);
        // 0 is the answer for a name without format characters, so a cleaned name must give it.
        EXPECT_EQ(FirstFormatCharacter(c.kept), 0u);
    }
    // The earliest one in the name is reported, not the later U+202E.
    EXPECT_EQ(FirstFormatCharacter(QStringLiteral("ab\u2067c\u202E")), char32_t(0x2067));
}

// The limit counts bytes, not letters. With ".doc" taking 4 of 255, 251 remain; 125 Hebrew letters
// fill 250, so the result has 254. The 21-byte extension is too long to be kept, so the cut falls
// inside it: 250 letters and ".aver".
TEST(FileNamesTest, ANameIsCutToTheLimitKeepingItsExtension) {
    const QString hebrew = QString(200, QChar(0x05D0)); // two bytes each
    const struct {
        const char* label;
        QString given;
        QString ends;
        qsizetype bytes;
    } cases[] = {
        {"a short name stays", QStringLiteral("report.pdf"), QStringLiteral("report.pdf"), 10},
        {"a 300-byte name", QString(296, QLatin1Char('a')) + QStringLiteral(".pdf"),
         QStringLiteral("aaa.pdf"), 255},
        {"two-byte letters are never split", hebrew + QStringLiteral(".doc"),
         QString(QChar(0x05D0)) + QStringLiteral(".doc"), 254},
        {"an extension longer than 16 bytes is part of the name",
         QString(250, QLatin1Char('b')) + QStringLiteral(".averyveryverylongone"),
         QStringLiteral("bbb.aver"), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString fitted = FitFileName(c.given);
        EXPECT_EQ(fitted.toUtf8().size(), c.bytes);
        EXPECT_TRUE(fitted.endsWith(c.ends)) << fitted.right(30).toStdString();
        // Whatever stands before the kept ending must be the unchanged start of the given name.
        EXPECT_TRUE(c.given.startsWith(fitted.left(fitted.size() - c.ends.size())));
    }
    EXPECT_EQ(NumberedFileName(QStringLiteral("report.pdf"), 2), QStringLiteral("report (2).pdf"));
    // A leading dot does not begin an extension, so the number goes at the end.
    EXPECT_EQ(NumberedFileName(QStringLiteral(".profile"), 3), QStringLiteral(".profile (3)"));
    // " (12)" and ".pdf" take 9 bytes, which leaves 246 for the name itself.
    const QString numbered = NumberedFileName(QString(300, QLatin1Char('c')) + ".pdf", 12);
    EXPECT_EQ(numbered.toUtf8().size(), 255);
    EXPECT_TRUE(numbered.endsWith(QStringLiteral("c (12).pdf")));
}

} // namespace
