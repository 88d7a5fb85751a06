/*
 * Keeps a separate list of open arguments, posting and reading it through OpenArgQueueOps.
 */
#include "clsOpenArgQueue.h"

#include "Module1.h"

void clsOpenArgQueue::PostOpenArg(const OpenArgItemPtr& item) {
    OpenArgQueueOps::post(m_openArgs, item);
}

OpenArgCollection clsOpenArgQueue::ReadOpenArgs(const QString& formName) const {
    return OpenArgQueueOps::read(m_openArgs, formName);
}

// Matches by pointer, not by content. The slot stays in the list as a null pointer, so users of
// OpenArgs() must expect nulls.
void clsOpenArgQueue::DestroyOpenArg(const OpenArgItemPtr& item) {
    for (auto& entry : m_openArgs)
        if (entry == item)
            entry.reset();
}
