#include "KeptRead.h"

#include "DataLog.h"

#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

KeptRead::~KeptRead() {
    rows.reset();
    try {
        db.CloseConnection();
    } catch (const AppError&) {
        // A connection that will not close holds nothing of the list.
        noteSwallowed(lcData);
    }
}
