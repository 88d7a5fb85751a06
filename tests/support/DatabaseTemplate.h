#pragma once

#include "EngineDatabase.h"

#include <QString>

#include <optional>

// A database content that many tests start from, made once and copied for
// each test: a copy costs a file copy or a CREATE DATABASE ... TEMPLATE, where
// making the content anew costs dozens of statements and connections.
//
// A template is kept under a key that hashes the code that makes it, so a
// change to that code makes a new one: in the build tree's test cache for the
// file engine, as a template database on the test server. Its maker runs in a
// process of its own (this test program started again), so that what making
// it does to the program's settings and globals never reaches a test.
struct DatabaseTemplate {
    // Names the copies in the cache; letters, digits and '_' only.
    const char* name;
    // Fills db, a new empty database on either engine. Throws AppError or
    // returns a text saying what went wrong; an empty text means done.
    QString (*make)(const EngineDatabase& db);
};

namespace database_template {

// Makes t known to the maker process; returns true, for a static initialiser.
bool add(const DatabaseTemplate& t);

// A copy of t's content at filePath (a new file) or as a new database on the
// test server, which db then owns as if it had made it.
void copyTo(EngineDatabase& db, const DatabaseTemplate& t, DbEngine engine,
            const QString& filePath);

// In a test program's main: when this process was started to make a
// template, makes it and gives the exit code; otherwise nothing.
std::optional<int> runMakerIfAsked();

// The key of the current code, as the caches name their copies.
QString key();

} // namespace database_template
