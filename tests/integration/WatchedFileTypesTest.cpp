#include "LogCatcher.h"
#include "ProgramDatabaseTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/integration/c_Extention.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kFailurePrefix = QStringLiteral("clsExtention.IsToListen: error:");
const QString kFailureSuffix =
    QStringLiteral("possibly database connection problem or invalid database");

// An upgraded main database on each engine, holding the seed rows of the
// watched file types.
class WatchedFileTypesTest : public ProgramDatabaseTest {
protected:
    // Asks as the watcher does for a new file at path; counts the database
    // connections opened for the answer.
    bool watched(const QString& path, int* connections = nullptr) {
        LogCatcher log(QStringLiteral("tallybook.ado.debug=true"));
        const bool result = c_Extention().Is_ToSPY(GetFileExtension(Variant(path)));
        if (connections)
            *connections = int(log.texts(QStringLiteral("tallybook.ado"))
                                   .filter(QRegularExpression(QStringLiteral("^opening ")))
                                   .size());
        return result;
    }
};

TALLYBOOK_DB_ENGINES(WatchedFileTypesTest);

TEST_P(WatchedFileTypesTest, SeedRowsDecideWithoutRegardToCase) {
    struct Case {
        const char* path;
        bool watched;
        int connections;
    };
    const Case cases[] = {
        {"/home/dana/report.doc", true, 1},
        {"/home/dana/report.DOC", true, 1},
        {"/home/dana/report.Doc", true, 1},
        {"/home/dana/scan.pdf", true, 1},
        {"/home/dana/notes.odt", false, 1},
        // Not a prefix match: the whole extension is compared.
        {"/home/dana/report.docx", false, 1},
        {"/home/dana/report.do", false, 1},
        // The last dot lies in a folder name: "b/file" names no type.
        {"/home/dana/a.b/file", false, 1},
        // Bound, so the apostrophe is just a character of the extension.
        {"/home/dana/it.do'c", false, 1},
        {"/home/dana/x.'; DROP TABLE t_file_types; --", false, 1},
        // No extension: the database is not asked.
        {"/home/dana/README", false, 0},
        {"/home/dana/report.", false, 0},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        int connections = -1;
        EXPECT_EQ(watched(path, &connections), c.watched) << c.path;
        EXPECT_EQ(connections, c.connections) << c.path;
    }
    EXPECT_EQ(boxes().texts(), QStringList());
    EXPECT_EQ(db().rows(QStringLiteral("SELECT COUNT(*) FROM t_file_types")),
              QStringList{QStringLiteral("11")});
    // A run of new files reads the types once and answers alike.
    QSet<QString> captured;
    ASSERT_TRUE(c_Extention().CapturedExtensions(captured));
    for (const Case& c : cases) {
        const Variant ext = GetFileExtension(Variant(QString::fromUtf8(c.path)));
        EXPECT_EQ(c_Extention::IsAmong(captured, ext), c.watched) << c.path;
    }
    EXPECT_FALSE(c_Extention().Is_ToSPY(Variant()));
    EXPECT_FALSE(c_Extention().Is_ToSPY(Variant::null()));
}

TEST_P(WatchedFileTypesTest, CaptureEventsOffOrRowGoneIsNotWatched) {
    db().exec(QStringLiteral("UPDATE t_file_types SET capture_events = 0 WHERE ftype_ext = 'DOC'"));
    db().exec(QStringLiteral("DELETE FROM t_file_types WHERE ftype_ext = 'PDF'"));
    // A row the user added in lower case is found in any case too.
    db().exec(QStringLiteral("INSERT INTO t_file_types (ftype_id, ftype_ext, capture_events) "
                             "VALUES (12, 'odt', -1)"));
    QSet<QString> captured;
    ASSERT_TRUE(c_Extention().CapturedExtensions(captured));
    for (const auto& [path, expected] : {std::pair{"/d/report.doc", false},
                                         {"/d/scan.PDF", false},
                                         {"/d/letter.ODT", true},
                                         {"/d/sheet.xls", true}}) {
        EXPECT_EQ(watched(QString::fromUtf8(path)), expected) << path;
        EXPECT_EQ(
            c_Extention::IsAmong(captured, GetFileExtension(Variant(QString::fromUtf8(path)))),
            expected)
            << path;
    }
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(WatchedFileTypesTest, MissingTableIsShownAndNotWatched) {
    db().exec(QStringLiteral("DROP TABLE t_file_types"));
    EXPECT_FALSE(watched(QStringLiteral("/d/report.doc")));
    const QStringList texts = boxes().texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.contains(QStringLiteral("Invalid Database Or Invalid Location")))
        << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.last().startsWith(kFailurePrefix)) << texts.last().toStdString();
    EXPECT_TRUE(texts.last().endsWith(kFailureSuffix)) << texts.last().toStdString();

    // Read for a run of files, the same failure is told the same way.
    boxes().clear();
    QSet<QString> captured{QStringLiteral("doc")};
    EXPECT_FALSE(c_Extention().CapturedExtensions(captured));
    EXPECT_TRUE(captured.isEmpty());
    ASSERT_FALSE(boxes().texts().isEmpty());
    EXPECT_TRUE(boxes().texts().last().startsWith(kFailurePrefix))
        << boxes().texts().join('\n').toStdString();
}

TEST_P(WatchedFileTypesTest, BrokenDatabaseIsShownAndNotWatched) {
    if (GetParam() == DbEngine::File) {
        QFile file(db().path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    } else {
        gSqlDatabaseName = QStringLiteral("tb_no_such_database");
    }
    EXPECT_FALSE(watched(QStringLiteral("/d/report.doc")));
    const QStringList texts = boxes().texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().startsWith(kFailurePrefix)) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.last().endsWith(kFailureSuffix)) << texts.last().toStdString();
}

} // namespace
