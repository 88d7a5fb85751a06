#pragma once

#include <cstdint>

// The numbers of the database object model the program was written against:
// cursor and lock types, command options, states, schema rowsets, column type
// codes and the run-time error numbers the program traps.
namespace ado {

enum CursorTypeEnum : int {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum : int {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CommandTypeEnum : long {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdUnknown = 8,
    adCmdTableDirect = 512,
    adExecuteNoRecords = 128,
};

enum ObjectStateEnum : int {
    adStateClosed = 0,
    adStateOpen = 1,
};

enum EditModeEnum : int {
    adEditNone = 0,
    adEditInProgress = 1,
    adEditAdd = 2,
};

enum SchemaEnum : int {
    adSchemaColumns = 4,
    adSchemaIndexes = 12,
    adSchemaTables = 20,
    adSchemaPrimaryKeys = 28,
};

enum DataTypeEnum : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// Field attribute bits (Field::Attributes).
enum FieldAttributeEnum : long {
    adFldUpdatable = 0x4,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldKeyColumn = 0x8000,
};

// Run-time error numbers, as the program compares them (the 32-bit result
// codes are negative, as the program's runtime reported them).
constexpr long errNoCurrentRecord = 3021;     // BOF or EOF is true
constexpr long errTableNotFound = 3078;       // table, query or database file not found
constexpr long errArgumentsWrong = 3001;      // wrong arguments or conflicting with one another
constexpr long errFeatureNotAvailable = 3251; // not supported by this cursor or provider
constexpr long errItemNotFound = 3265;        // no such field in the collection
constexpr long errObjectClosed = 3704;        // not allowed when the object is closed
constexpr long errObjectOpen = 3705;          // not allowed when the object is open
constexpr long errProviderNotFound = 3706;    // provider not found or not installed
constexpr long errInvalidConnection = 3709;   // connection closed or invalid
constexpr long errGeneric = static_cast<int32_t>(0x80004005);       // unspecified failure
constexpr long errLoginFailed = static_cast<int32_t>(0x80040E4D);   // login refused
constexpr long errMultipleStep = static_cast<int32_t>(0x80040E21);  // value does not fit the field
constexpr long errCommandSyntax = static_cast<int32_t>(0x80040E14); // statement cannot be run
constexpr long errMissingParameter =
    static_cast<int32_t>(0x80040E10); // unknown column name in a statement
constexpr long errCannotConvert = static_cast<int32_t>(0x80040E07); // value of the wrong type
constexpr long errIntegrity =
    static_cast<int32_t>(0x80040E2F); // duplicate key, NOT NULL and the like
constexpr long errTimeout = static_cast<int32_t>(0x80040E31); // command timed out
constexpr long errRowNotFound =
    static_cast<int32_t>(0x80040E38); // row changed or gone before Update

} // namespace ado
