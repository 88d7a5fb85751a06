#pragma once

#include "ColumnDef.h"

#include "platform/ado/TextIndex.h"

#include <QString>
#include <QStringList>

#include <vector>

// The guarded steps that bring an older database up to the current schema,
// in the order they run. Each step tests first and acts only when its column
// or table is missing. A database keeps the schema version it was brought
// to; a step runs on a database of a lower version than its own.
struct UpgradeStep {
    enum Kind {
        AddColumn,                // add `column` when missing
        RenameColumn,             // when `column` exists: add `newColumn`, copy, drop `oldColumn`
        CreateTable,              // create `table` from `defs` when missing, then run `seedRows`
        ExecuteWhenColumnMissing, // run `statement` when `column` is missing
        CreateIndex,              // create `index` on `table` (`column`) when missing
        ColumnToText,             // make `column` a text of `size` when it holds another type
        TextIndex,                // make `textIndex` when missing; an engine without one is
                                  // passed over (logged)
        DropIndex,                // drop `index` on `table` when present
        HashSecrets,              // when `column` holds passwords in the clear: widen it to
                                  // `size` and store each one's hash instead
        DialectFunctions,         // make or replace the server's functions of the program's
                                  // SQL (nothing on a file)
    };
    enum Database { Main, Log };

    Kind kind;
    Database database;
    int version = 1;
    QString table;
    QString column;
    QString typeName;
    Variant size;
    Variant defaultValue;
    QString oldColumn; // RenameColumn: the name as the statements write it
    QString newColumn;
    ColumnDefList defs;
    QStringList seedRows; // full statements, run in order after a creation
    bool seedPermits = false;
    QString statement;
    QString index;
    ado::TextIndex textIndex;
};

// The steps; `sqlProvider` chooses the column types that differ by engine.
std::vector<UpgradeStep> UpgradeStepList(bool sqlProvider);

// The schema version the steps bring a database to.
int CurrentSchemaVersion();

// The substring index of the links' names and notes, which the search reads.
ado::TextIndex LinkTextIndex();

// The definition list of a table the upgrade creates (empty for another name).
ColumnDefList UpgradeTableDefs(const QString& table, bool sqlProvider);
