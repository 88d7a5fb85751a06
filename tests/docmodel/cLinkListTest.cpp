#include "cLinkListTest.h"

#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/data/SuppliedTables.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QUuid>

std::string linkDbEngineName(const ::testing::TestParamInfo<LinkDbEngine>& info) {
    return info.param == LinkDbEngine::File ? "File" : "Server";
}

void LinkListDbTest::SetUp() {
    TallybookTest::SetUp();
    ResetConnectionGlobals();
    ResetConfigTableGlobals();
    ResetLangGlobals();
    ResetCurrentUserGlobals();
    ResetLinkListGlobals();
    LOAD_DEFALT();

    if (!isServer()) {
        const QString path = home().path(QStringLiteral("main.db"));
        ASSERT_TRUE(CreateSuppliedDatabaseFile(path, SuppliedDatabase::Main));
        m_params.provider = kInstalledProvider;
        m_params.dataSource = path;
        RegSetDbLocation(path);
        RegSetOleDbProvider(kInstalledProvider);
        gDbPath = path;
        gOleDbProvider = kInstalledProvider;
    } else {
        const QString host = qEnvironmentVariable("TALLYBOOK_PG_HOST");
        if (host.isEmpty()) {
            if (qEnvironmentVariable("TALLYBOOK_REQUIRE_PG") == QLatin1String("1"))
                FAIL() << "TALLYBOOK_REQUIRE_PG=1 but no test server (TALLYBOOK_PG_HOST) is set";
            GTEST_SKIP() << "no test server";
        }
        m_params.provider = QStringLiteral("SQLOLEDB");
        m_params.server = host;
        m_params.port = qEnvironmentVariable("TALLYBOOK_PG_PORT");
        m_params.user = qEnvironmentVariable("TALLYBOOK_PG_USER");
        m_params.database = QStringLiteral("postgres");
        m_serverDatabase =
            QStringLiteral("tb_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        exec(QStringLiteral("CREATE DATABASE ") + m_serverDatabase);
        m_params.database = m_serverDatabase;
        for (const QString& statement : SuppliedTableStatements(SuppliedDatabase::Main, true))
            exec(statement);
        RegSetOleDbProvider(m_params.provider);
        gOleDbProvider = m_params.provider;
        gSqlServerName = m_params.port.isEmpty() ? host : host + QLatin1Char(',') + m_params.port;
        gSqlDatabaseName = m_serverDatabase;
        gSqlUserName = m_params.user;
    }
    ASSERT_TRUE(UpgradeDatabaseSchema());
    ASSERT_EQ(gDbKind, isServer() ? 2 : 1);
    boxes().clear();
    gUserName = QStringLiteral("ann");
    gUserRole = 1;

    ctl = std::make_unique<lvPwCtl>();
    ctl->resize(800, 400);
    ctl->setView(ListViewCtl::lvwReport);
    const char* const titles[] = {"Link Name", "Line No:", "PATH", "DATE", "User", "Computer Name"};
    for (const char* title : titles)
        ctl->ColumnHeaders().Add(Variant(), QString(), QString::fromLatin1(title), 1500);
    links = std::make_unique<cLinkList>();
    links->lvLinks = ctl.get();
    links->lvClm_NO = 1;
}

void LinkListDbTest::TearDown() {
    links.reset();
    ctl.reset();
    if (!m_serverDatabase.isEmpty()) {
        ado::ConnectionParams admin = m_params;
        admin.database = QStringLiteral("postgres");
        try {
            ado::Connection cn;
            cn.Open(admin);
            cn.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_serverDatabase +
                       QStringLiteral(" WITH (FORCE)"));
        } catch (const AppError&) {
        }
    }
    ResetLinkListGlobals();
    ResetConnectionGlobals();
    ResetConfigTableGlobals();
    ResetLangGlobals();
    ResetCurrentUserGlobals();
    TallybookTest::TearDown();
}

void LinkListDbTest::exec(const QString& sql, const ado::Params& params) {
    ado::Connection cn;
    cn.Open(m_params);
    cn.Execute(sql, params);
}

QStringList LinkListDbTest::rows(const QString& sql, const ado::Params& params) {
    ado::Connection cn;
    cn.Open(m_params);
    ado::Recordset rs;
    rs.Open(sql, cn, params, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdUnknown);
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

int32_t LinkListDbTest::addLink(const LinkRow& r) {
    const ado::Params values{Variant(r.folder), Variant(r.name),   Variant(r.path), r.user,
                             r.machine,         Variant(r.shared), r.headPage,      r.dateOpen};
    const QString columns =
        QStringLiteral("FOLDER_ID, NAME, PATH, UserName, MACHINE, SHARED, HeadPage, DATE_OPEN");
    if (isServer()) {
        exec(QStringLiteral("INSERT INTO T_LINKS (") + columns +
                 QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             values);
    } else {
        const int32_t next =
            rows(QStringLiteral("SELECT Max(LINK_ID) FROM T_LINKS")).value(0).toInt() + 1;
        ado::Params withId(1, Variant(next));
        withId.insert(withId.end(), values.begin(), values.end());
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, ") + columns +
                 QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             withId);
    }
    return rows(QStringLiteral("SELECT Max(LINK_ID) FROM T_LINKS")).value(0).toInt();
}

ListItem* LinkListDbTest::row(const QString& key) const {
    return ctl->ListItems().Find(key);
}

QStringList LinkListDbTest::listKeys(lvPwCtl& list) {
    QStringList out;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        out << list.ListItems().Item(Variant(int32_t(i)))->Key();
    return out;
}

QStringList LinkListDbTest::listRows(lvPwCtl& list) {
    QStringList out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        ListItem* item = list.ListItems().Item(Variant(int32_t(i)));
        QStringList cells{item->Key(), item->Text()};
        for (int n = 1; n <= 5; ++n)
            cells << item->SubItems(n);
        cells << item->SmallIcon().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
