#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <vector>

class cDbConnect;

// One topic as the topic tree was last read.
struct KeyTreeEntry {
    int32_t KEY_ID = 0;
    Variant ParentKey; // as read: null for a top-level topic
    QString KEY_NAME;
};

// The topics (sort keys) in T_KEYS and the links' topic rows in T_LINK_INDEX,
// on the database gDbPath names. Database errors reach the caller as AppError.
namespace KeyListStore {

// Every topic, in the table's own order.
std::vector<KeyTreeEntry> Topics();
// Deletes every T_LINK_INDEX row of the link.
void RemoveTopicsOfLink(const Variant& linkId);
// The same on an open connection, inside its caller's transaction.
void RemoveTopicsOfLink(const Variant& linkId, cDbConnect& cn);
// Deletes the topic rows of every link of one folder, inside the caller's
// transaction.
void RemoveTopicsOfFolderLinks(const Variant& folderId, cDbConnect& cn);

} // namespace KeyListStore
