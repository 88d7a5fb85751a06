#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

// One author of the card's author list.
struct AuthorRow {
    Variant id;
    QString name;
};

// One topic (sort key) a link may carry.
struct TopicRow {
    int32_t id = 0;
    QString name;
};

// What the document card reads and writes besides the link itself, on the
// database gDbPath names. Database errors are thrown as AppError for the card
// to show.
namespace LinkCardStore {

// Every author, by name.
std::vector<AuthorRow> Authors();
// Every topic, by name.
std::vector<TopicRow> AllTopics();
// The topics the link carries.
std::vector<TopicRow> TopicsOfLink(const Variant& linkId);
// Gives the link exactly the wanted topics: all of them change, or none
// (nor when the link is gone).
void SetTopics(const Variant& linkId, const std::set<int32_t>& wanted);

} // namespace LinkCardStore
