#include "DataTest.h"

#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"

const QString DataTest::kJet = QStringLiteral("Microsoft.Jet.OLEDB.4.0");

void DataTest::SetUp() {
    TallybookTest::SetUp();
    ResetConnectionGlobals();
    ResetConfigTableGlobals();
    ResetLangGlobals();
    LOAD_DEFALT();
}

void DataTest::TearDown() {
    ResetConnectionGlobals();
    ResetConfigTableGlobals();
    ResetLangGlobals();
    TallybookTest::TearDown();
}

namespace {
ado::Connection open(const QString& path) {
    ado::Connection cn;
    cn.setProvider(DataTest::kJet);
    cn.Open(QStringLiteral(";Data Source=") + path);
    return cn;
}
} // namespace

QString DataTest::makeDatabase(const QString& name, const QStringList& statements) {
    const QString path = home().path(name);
    ado::Connection::CreateDatabaseFile(path);
    exec(path, statements);
    return path;
}

void DataTest::useMainDatabase(const QString& path, const QString& provider) {
    RegSetDbLocation(path);
    RegSetOleDbProvider(provider);
    gDbPath = path;
    gOleDbProvider = provider;
}

void DataTest::exec(const QString& path, const QStringList& statements, const ado::Params& params) {
    ado::Connection cn = open(path);
    for (const QString& s : statements)
        cn.Execute(s, params);
}

QStringList DataTest::rows(const QString& path, const QString& sql) {
    ado::Connection cn = open(path);
    ado::Recordset rs;
    rs.Open(sql, cn, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdUnknown);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const Variant v = rs.Fields(i).Value();
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList DataTest::columns(const QString& path, const QString& table) {
    ado::Connection cn = open(path);
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM ") + table, cn, ado::adOpenForwardOnly,
            ado::adLockReadOnly, ado::adCmdUnknown);
    return rs.fieldNames();
}

QStringList DataTest::tables(const QString& path) {
    ado::Connection cn = open(path);
    ado::Recordset rs = cn.OpenSchema(ado::adSchemaTables);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext())
        if (rs["TABLE_TYPE"].Value().toString() == QLatin1String("TABLE"))
            out << rs["TABLE_NAME"].Value().toString();
    return out;
}
