#include "AdoTestSupport.h"

void AdoFileTest::SetUp() {
    TallybookTest::SetUp();
    m_path = home().root() + QStringLiteral("/test.mdb");
    ado::Connection::CreateDatabaseFile(m_path);
}

ado::Connection AdoFileTest::connect() const {
    ado::Connection cn;
    cn.setProvider(QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    cn.Open(QStringLiteral(";Data Source=") + m_path +
            QStringLiteral(";Jet OLEDB:Database Password=70868"));
    return cn;
}

long AdoFileTest::exec(const QString& sql, const ado::Params& params) const {
    return connect().Execute(sql, params);
}

QStringList AdoFileTest::column(const QString& sql, const ado::Params& params) const {
    ado::Recordset rs;
    rs.Open(sql, connect(), params, ado::adOpenForwardOnly, ado::adLockReadOnly);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Fields(0).Value().toString();
    return out;
}
