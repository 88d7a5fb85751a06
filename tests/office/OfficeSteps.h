#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Steps the office tests share: each waits while this process keeps serving
// its windows, as the office and the sender talk to them meanwhile.

// Scripts of Python-UNO that play the user in the office listening on the
// pipe named by their first argument; each runs with "ctx" and "desktop" of
// that office at hand (see inOffice).
// Ends the office.
extern const char* const kTerminateOffice;
// Opens the document (second argument), hidden unless the third argument is
// "shown" (then it is the active one, as the user's click sees it).
extern const char* const kLoadDocument;

// Runs the event loop until condition holds; false when ms ran out first.
bool waitFor(const std::function<bool()>& condition, int ms = 20000);

// A program run to its end.
struct Ran {
    int exitCode = -1; // -1 when it crashed or never started
    QString error;     // what it wrote to stderr, trimmed
    QString output;    // what it wrote to stdout
};
Ran runServing(const QString& program, const QStringList& args);

// One of the scripts above run against the office on the pipe, with its
// further arguments.
Ran inOffice(const char* script, const QString& pipe, const QStringList& args = {});
// The arguments that run such a script in python3.
QStringList inOfficeArguments(const char* script, const QString& pipe,
                              const QStringList& args = {});
