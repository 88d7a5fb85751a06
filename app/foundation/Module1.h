#pragma once

#include "clsOpenArgItem.h"

// The global open-argument queue, in posting order.
extern OpenArgCollection gOpenArgs;

// Empties the queue (tests).
void ResetOpenArgs();

// Drops delivered items, then appends the item unless its form name is empty.
void QueueOpenArg(const OpenArgItemPtr& item);
// The undelivered items for that form (exact, case-sensitive name), in order.
OpenArgCollection TakeOpenArgs(const QString& formName);

namespace OpenArgQueueOps {
// The queue logic shared by the global queue and clsOpenArgQueue.
void post(OpenArgCollection& queue, const OpenArgItemPtr& item);
OpenArgCollection read(const OpenArgCollection& queue, const QString& formName);
} // namespace OpenArgQueueOps
