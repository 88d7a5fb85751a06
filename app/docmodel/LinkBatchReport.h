#pragma once

#include <QString>
#include <QStringList>

// One file handed to a batch of new links (paste, drop, the file dialog).
struct NewLinkFile {
    QString path; // as it is stored
    QString name; // the link's name
    // Why the file cannot be stored faithfully (a name that is not UTF-8, a
    // NUL in the path); empty when it can.
    QString problem;
};

// Why a path cannot be stored as the file system names it: a NUL in it, or
// a file name that was not UTF-8 (read with replacement characters, it would
// name no file). Empty when it can.
QString LinkPathProblem(const QString& path);

// What a batch of new links did, told once to the user.
struct LinkBatchReport {
    int total = 0;
    // Links stored; 0 when the batch failed or was cancelled, for a batch is
    // stored whole or not at all.
    int added = 0;
    // Files passed over while the rest went in: "file: why".
    QStringList refused;
    // The failure that undid the batch, and the file being stored then
    // (empty when it came before the first file or at the end).
    QString failure;
    QString failedFile;
    // The failure was shown already (the connection reports its own).
    bool failureShown = false;
    bool cancelled = false;

    bool failed() const { return !failure.isEmpty(); }
    // The one message for the user; empty when there is nothing to tell.
    QString message() const;
};
