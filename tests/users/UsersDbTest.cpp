/*
 * Prepares a users database for a test and reaches its rows with plain SQL, so expected data does
 * not pass through the code under test.
 */
#include "UsersDbTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "tests/support/ProgramDatabase.h"

void UsersDbTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    // Without a ready database the table below must not be touched.
    if (!ready())
        return;
    gLanguage = 1;
    // The users table as the program makes it on its first use.
    C_Users made;
    // Drops messages raised while the table was made, so a test meets its own.
    boxes().clear();
}

void UsersDbTest::insertUser(int32_t id, const Variant& name, const Variant& password,
                             const Variant& email) {
    db().exec(QStringLiteral(
                  "INSERT INTO T_USERS (USER_ID, UserName, UserPwd, EMAIL) VALUES (?, ?, ?, ?)"),
              {Variant(id), name, password, email});
}

void UsersDbTest::insertPermit(int32_t role, const QString& userName) {
    db().exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (?, ?)"),
              {Variant(role), Variant(userName)});
}

void UsersDbTest::actAsAdministrator(const QString& userName) {
    gUserName = userName;
    // The name and the permit come first, because ApplyCurrentUserRole takes no arguments and must
    // find them set.
    gPermits().ArrPermitsSetPermit(Variant(1), Variant(userName), Variant(QString()));
    ApplyCurrentUserRole();
}

QString UsersDbTest::userField(int32_t id, const char* column) {
    const QStringList r = db().rows(
        QStringLiteral("SELECT %1 FROM T_USERS WHERE USER_ID=?").arg(column), {Variant(id)});
    // An absent row gets its own text, so it cannot pass for an empty field.
    return r.value(0, QStringLiteral("<no row>"));
}
