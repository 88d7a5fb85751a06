/*
 * Moves the program from one database to another. A Place is read from the stored settings or from
 * the globals in use, and Renew writes it into those globals, builds new descriptors, empties the
 * session pool and then calls each registered holder. Name and Kind describe a Place without
 * connecting, while Test opens a trial connection.
 */
#include "DatabaseSession.h"

#include "ConnectionGlobals.h"
#include "DataLog.h"
#include "cDbConnect.h"

#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/SessionPool.h"

#include <QDir>

#include <memory>
#include <vector>

namespace {

// A static inside a function is created at first use. Holders register from static initialisers in
// different source files, whose order is not fixed, so a plain global might not exist yet.
std::vector<DatabaseSession::Forget>& holders() {
    static std::vector<DatabaseSession::Forget> registered;
    return registered;
}

std::shared_ptr<clsConnectPlug> descriptor(int32_t mode, const DatabaseSession::Place& place) {
    auto plug = std::make_shared<clsConnectPlug>();
    plug->ConnectionMode = mode;
    plug->Provider = place.provider;
    // Mode 1 gets only the file path and mode 2 only the server fields; the rest keep their
    // defaults.
    if (mode == 1) {
        plug->JetDbPath = place.path;
        return plug;
    }
    plug->SqlServerName = place.server;
    plug->SqlDatabaseName = place.database;
    plug->SqlUserName = place.user;
    plug->SqlUserPwd = place.password;
    return plug;
}

} // namespace

bool DatabaseSession::Place::onServer() const {
    return IsSqlProvider(provider);
}

DatabaseSession::Place DatabaseSession::Stored() {
    // The values follow the field order of Place. As the fields are all QString, a swapped pair
    // would still compile.
    return {RegGetOleDbProvider(),         GetDbLocation(),
            NzString(RegGetServerName()),  NzString(RegGetSqlDbName()),
            NzString(RegGetSqlUserName()), NzString(RegGetSqlParam())};
}

DatabaseSession::Place DatabaseSession::InUse() {
    return {gOleDbProvider, gDbPath, gSqlServerName, gSqlDatabaseName, gSqlUserName, gSqlUserPwd};
}

QString DatabaseSession::Name(const Place& place) {
    // cleanPath gives spellings such as C:/a/../b/x.mdb and C:/b/x.mdb one name. DatabaseSettings
    // stores this text and hashes it into key names, so a changed format would no longer find the
    // settings already stored.
    return place.onServer() ? QStringLiteral("server:%1/%2").arg(place.server, place.database)
                            : QStringLiteral("file:") + QDir::cleanPath(place.path);
}

int16_t DatabaseSession::Kind(const Place& place) {
    return place.onServer() ? 2 : 1;
}

bool DatabaseSession::Test(const Place& place) {
    cDbConnect db;
    // The fields are set on this local object before Connect, so the globals of the session are
    // not touched.
    db.Provider = place.provider;
    db.Server = place.server;
    db.DatabaseName = place.database;
    db.User = place.user;
    db.Password = place.password;
    return db.Connect(place.path).toBool();
}

void DatabaseSession::Renew(const Place& place) {
    qCInfo(lcData).noquote() << "the session starts on" << Name(place);
    gOleDbProvider = place.provider;
    gDbPath = place.path;
    gSqlServerName = place.server;
    gSqlDatabaseName = place.database;
    gSqlUserName = place.user;
    gSqlUserPwd = place.password;
    // New objects: a descriptor handed out before keeps what it named.
    gSqlPlug = descriptor(2, place);
    gJetPlug = descriptor(1, place);
    gActivePlug = place.onServer() ? gSqlPlug : gJetPlug;
    // Before the first connection it stays "none yet".
    if (gDbKind != 0)
        gDbKind = Kind(place);
    // Sessions of the database left end; the new one's are made as needed.
    ado::SessionPool::instance().clearAll();
    // Holders run last, so one that reads again at once already finds the new settings and
    // descriptors.
    for (const Forget forget : holders())
        forget();
}

bool DatabaseSession::AddHolder(Forget forget) {
    for (const Forget known : holders())
        if (known == forget)
            return true;
    holders().push_back(forget);
    return true;
}
