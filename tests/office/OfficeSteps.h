#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Steps the office tests share: each waits while this process keeps serving
// its windows, as the office and the sender talk to them meanwhile.

// Python-UNO that ends the office listening on the pipe named by its argument.
extern const char* const kTerminateOffice;
// Python-UNO that opens the document (second argument) in that office,
// hidden unless the third argument is "shown" (then it is the active one, as
// the user's click sees it).
extern const char* const kLoadDocument;

// Runs the event loop until condition holds; false when ms ran out first.
bool waitFor(const std::function<bool()>& condition, int ms = 20000);

// A program run to its end.
struct Ran {
    int exitCode = -1; // -1 when it crashed or never started
    QString error;     // what it wrote to stderr, trimmed
};
Ran runServing(const QString& program, const QStringList& args);
