/*
 * Translates a column's DataType between numeric codes, type names and the field type numbers of
 * the list metadata, by searching small fixed tables. DataType is the one value behind both pairs
 * of accessors, and the accessor called decides whether it is read as a column type code or as a
 * metadata number, so a caller must know which kind it stored.
 */
#include "clsAdoField.h"

#include "clsFieldDesign.h"

#include <initializer_list>

namespace {

struct CodesName {
    std::initializer_list<int> codes;
    const char* name;
};

const CodesName kNamesByCode[] = {
    {{0}, "empty"},           {{2, 18}, "smallint"},
    {{3, 19, 21}, "int"},     {{4, 5, 139}, "float"},
    {{6}, "money"},           {{7, 133, 134, 135}, "datetime"},
    {{8, 129}, "char"},       {{9}, "dispatch"},
    {{10}, "error"},          {{11}, "bit"},
    {{12}, "variant"},        {{13}, "unknown"},
    {{14}, "decimal"},        {{16, 17}, "tinyint"},
    {{20}, "bigint"},         {{64}, "filetime"},
    {{72}, "guid"},           {{128}, "binary"},
    {{130}, "nchar"},         {{131}, "real"},
    {{132}, "userdefined"},   {{136}, "chapter"},
    {{138}, "propvariant"},   {{200, 201}, "varchar"},
    {{202, 203}, "nvarchar"}, {{204, 205}, "varbinary"},
};

struct NameCode {
    const char* name;
    int code;
};

// One code is stored per name, while several codes can share a name on the way back. Code 139
// reads as "float", and setting "float" stores 5, so a round trip can change the code.
const NameCode kCodesByName[] = {
    {"binary", 128},  {"bit", 11},       {"char", 129},        {"chapter", 136},
    {"money", 6},     {"datetime", 7},   {"decimal", 14},      {"float", 5},
    {"empty", 0},     {"error", 10},     {"filetime", 64},     {"guid", 72},
    {"dispatch", 9},  {"int", 20},       {"unknown", 13},      {"varbinary", 205},
    {"varchar", 200}, {"nvarchar", 202}, {"real", 131},        {"propvariant", 138},
    {"smallint", 2},  {"tinyint", 16},   {"userdefined", 132}, {"variant", 12},
    {"nchar", 130},
};

// Column type codes and the list metadata's field type numbers.
struct MetaType {
    int fieldType;
    int givenCode;
    std::initializer_list<int> takenCodes;
};

// Several column codes can lead to one field type, which gives back a single code: 3 and 20 both
// become field type 2, and field type 2 returns 20.
const MetaType kMetaTypes[] = {
    {1, 200, {200}}, {2, 20, {3, 20}}, {3, 7, {7, 133}}, {4, 11, {11}}, {5, 14, {14}},
};

} // namespace

QString clsAdoField::adoDataTypeName() const {
    for (const CodesName& row : kNamesByCode)
        for (int code : row.codes)
            if (code == DataType)
                return QString::fromLatin1(row.name);
    return QString();
}

void clsAdoField::setAdoDataTypeName(const QString& name) {
    for (const NameCode& row : kCodesByName)
        if (name == QLatin1String(row.name)) {
            DataType = row.code;
            return;
        }
}

// A DataType outside the table gives 0.
int32_t clsAdoField::adoDataType() const {
    for (const MetaType& row : kMetaTypes)
        if (row.fieldType == DataType)
            return row.givenCode;
    return 0;
}

// Stores the metadata number, not the code passed in: 133 sets DataType to 3. A code in no row
// leaves DataType unchanged.
void clsAdoField::setAdoDataType(int32_t adoCode) {
    for (const MetaType& row : kMetaTypes)
        for (int code : row.takenCodes)
            if (code == adoCode) {
                DataType = row.fieldType;
                return;
            }
}

QString clsAdoField::ListRoleName() const {
    return ListRoleNameOf(ListRole);
}
