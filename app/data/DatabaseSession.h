#pragma once

#include <QString>

#include <cstdint>

// The database the program works on and what the session keeps of it
// between operations: the connection settings and descriptors, the server
// sessions kept idle, the user and rights, and every cache of its rows.
// Renew is the one writer of that state; it renews it whole at the start,
// at a switch of the database and at a login as another user.
class DatabaseSession {
public:
    // Where a database is, as the connection settings name it.
    struct Place {
        QString provider;
        // The database file (a file provider).
        QString path;
        // The server, its database and login (a server provider).
        QString server;
        QString database;
        QString user;
        QString password;

        bool onServer() const;
        bool operator==(const Place& other) const = default;
    };

    // The place the stored settings name: what a start connects to.
    static Place Stored();
    // The place the program works on now.
    static Place InUse();
    // A text naming the database at place (never its password): the file's
    // path, or the server and the database's name.
    static QString Name(const Place& place);
    // The kind of database at place, as gDbKind counts it: 1 file, 2 server.
    static int16_t Kind(const Place& place);
    // True when a connection to place opens (the connection's own boxes say
    // why not). The session stays on its own database.
    static bool Test(const Place& place);

    // Makes place the program's database and starts the session anew: the
    // connection settings and the three descriptors are made from place,
    // every idle server session ends, and every holder of the session's
    // state forgets it (the user and rights, the caches of rows); each reads
    // again from the new database when next asked. Nothing is connected
    // here.
    static void Renew(const Place& place);

    // What a holder of session state does at a renewal.
    using Forget = void (*)();
    // Registers a holder once; returns true so a registration can
    // initialise a static.
    static bool AddHolder(Forget forget);
};

// Registers fn as a holder of session state; place it beside the state.
#define TALLYBOOK_SESSION_HOLDER(fn)                                                               \
    [[maybe_unused]] static const bool tallybook_session_holder_##fn =                             \
        ::DatabaseSession::AddHolder(&fn)
