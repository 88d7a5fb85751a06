/*
 * Queues arguments for forms by form name. Posting first drops delivered entries; reading returns
 * one form's undelivered ones but neither removes nor marks them, so they come back on the next
 * read until their delivered flag is set.
 */
#include "Module1.h"

#include "platform/core/GlobalsReset.h"

OpenArgCollection gOpenArgs;

void ResetOpenArgs() {
    gOpenArgs.clear();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetOpenArgs);

namespace OpenArgQueueOps {

void post(OpenArgCollection& queue, const OpenArgItemPtr& item) {
    OpenArgCollection kept;
    for (const auto& entry : queue)
        if (entry && !entry->delivered)
            kept.append(entry);
    queue = std::move(kept);
    // Delivered entries are already dropped by now, even when the new item is refused.
    if (!item || item->form_name.isEmpty())
        return;
    queue.append(item);
}

OpenArgCollection read(const OpenArgCollection& queue, const QString& formName) {
    OpenArgCollection out;
    for (const auto& entry : queue)
        if (entry && !entry->delivered && entry->form_name == formName)
            out.append(entry);
    return out;
}

} // namespace OpenArgQueueOps

void QueueOpenArg(const OpenArgItemPtr& item) {
    OpenArgQueueOps::post(gOpenArgs, item);
}

OpenArgCollection TakeOpenArgs(const QString& formName) {
    return OpenArgQueueOps::read(gOpenArgs, formName);
}
