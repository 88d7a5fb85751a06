#pragma once

#include "platform/core/Variant.h"

// One row of the indexes schema rowset (one per index column).
class clsDbIndex {
public:
    Variant TABLE_CATALOG;
    Variant TABLE_SCHEMA;
    Variant TABLE_NAME;
    Variant INDEX_CATALOG;
    Variant INDEX_SCHEMA;
    Variant INDEX_NAME;
    Variant PRIMARY_KEY;
    Variant Unique; // column UNIQUE
    Variant CLUSTERED;
    Variant INDEX_TYPE; // column TYPE
    Variant FILL_FACTOR;
    Variant INITIAL_SIZE;
    Variant NULLS;
    Variant SORT_BOOKMARKS;
    Variant AUTO_UPDATE;
    Variant NULL_COLLATION;
    Variant ORDINAL_POSITION;
    Variant COLUMN_NAME;
    Variant COLUMN_GUID;
    Variant COLUMN_PROPID;
    Variant COLLATION;
    Variant CARDINALITY;
    Variant Pages; // column PAGES
    Variant FILTER_CONDITION;
    Variant INTEGRATED;
};
