#include "clsListBuffer.h"

#include "app/data/DatabaseSession.h"
#include "platform/core/GlobalsReset.h"

#include <set>

namespace {
std::unique_ptr<clsListBuffer>& cache() {
    static std::unique_ptr<clsListBuffer> instance;
    return instance;
}
} // namespace

std::shared_ptr<ListBufferCollection> clsListBuffer::colGrandList() {
    if (!m_lists)
        m_lists = std::make_shared<ListBufferCollection>();
    return m_lists;
}

void clsListBuffer::AddListObject(const std::shared_ptr<clsList1>& objList) {
    if (!objList || GetListObject(objList->Name))
        return;
    colGrandList()->push_back(objList);
}

std::shared_ptr<clsList1> clsListBuffer::GetListObject(const QString& listName) {
    const ListBufferCollection& lists = *colGrandList();
    for (auto it = lists.rbegin(); it != lists.rend(); ++it)
        if (*it && (*it)->Name == listName)
            return *it;
    return nullptr;
}

std::shared_ptr<clsList1> clsListBuffer::GetListObjectBySourceFields(const QString& keyField,
                                                                     const QString& textField) {
    for (const auto& list : *colGrandList())
        if (list && list->KeyField == keyField && list->txtField == textField)
            return list;
    return nullptr;
}

void clsListBuffer::Refresh(const QString& listName) {
    // A copy: a list shown while it reloads may not change the walk.
    const ListBufferCollection lists = *colGrandList();
    std::set<const clsList1*> done;
    for (const auto& list : lists)
        if (list && (listName.isEmpty() || list->Name == listName) &&
            done.insert(list.get()).second)
            list->Reload();
}

clsListBuffer& gListBuffer() {
    if (!cache())
        cache() = std::make_unique<clsListBuffer>();
    return *cache();
}

void ResetListBuffer() {
    cache().reset();
}

TALLYBOOK_REGISTER_GLOBALS_RESET(ResetListBuffer);
// A list read from one database is no list of another, nor of the next
// session: it is read again when next shown.
TALLYBOOK_SESSION_HOLDER(ResetListBuffer);
