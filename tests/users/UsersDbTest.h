#pragma once

#include "ProgramDatabaseTest.h"

#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A test home with a fresh, upgraded main database on each engine that the
// users code reaches through the connection settings; nobody logged in.
class UsersDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;

    // A user row written beside the code under test (null: Variant::null()).
    void insertUser(int32_t id, const Variant& name, const Variant& password,
                    const Variant& email = Variant::null());
    void insertPermit(int32_t role, const QString& userName);
    // The current user holds role 1 in memory, as after that user's login.
    static void actAsAdministrator(const QString& userName);
    // One field of a user row; <null> for Null.
    QString userField(int32_t id, const char* column);
};
