#pragma once

#include "clsList1.h"

#include <QString>

#include <memory>
#include <vector>

// A collection of loaded value lists, in the order they were added. Field
// panels receive the collection itself and add the lists they load to it.
using ListBufferCollection = std::vector<std::shared_ptr<clsList1>>;

// The list cache: lists loaded once and shared by every editor that shows
// them, until they are refreshed.
class clsListBuffer {
public:
    // The cached lists; made empty on first use.
    std::shared_ptr<ListBufferCollection> colGrandList();

    // Adds a list unless one of the same name is cached already.
    void AddListObject(const std::shared_ptr<clsList1>& objList);
    // The list of that name (the one added last when there are several), or
    // nothing.
    std::shared_ptr<clsList1> GetListObject(const QString& listName);
    // The first list read from these key and text columns, or nothing.
    std::shared_ptr<clsList1> GetListObjectBySourceFields(const QString& keyField,
                                                          const QString& textField);
    // Reads the cached lists of that name again from their queries, every
    // cached list when no name is given. The list objects stay the same, so
    // every holder sees the new items.
    void Refresh(const QString& listName = QString());

private:
    std::shared_ptr<ListBufferCollection> m_lists;
};

// The program's one list cache, made on first use.
clsListBuffer& gListBuffer();
// Forgets the cache and every list in it (tests).
void ResetListBuffer();
