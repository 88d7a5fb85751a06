/*
 * Creates a fixture's database only after the base SetUp has run and, for the server engine, after
 * the server check; column keeps a row's text before the first bar.
 */
#include "AdoTestSupport.h"

QStringList AdoTest::column(const QString& sql, const ado::Params& values) const {
    QStringList out;
    for (const QString& row : rows(sql, values))
        out << row.section(u'|', 0, 0);
    return out;
}

void AdoFileTest::SetUp() {
    AdoTest::SetUp();
    db().create(DbEngine::File, home().path(QStringLiteral("test.mdb")));
}

void AdoEngineTest::SetUp() {
    AdoTest::SetUp();
    if (isServer())
        TALLYBOOK_NEED_TEST_SERVER();
    db().create(GetParam(), home().path(QStringLiteral("test.mdb")));
}
