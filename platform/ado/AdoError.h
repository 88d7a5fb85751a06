#pragma once

#include "platform/core/AppError.h"

#include <QString>

namespace ado {

// The layer's errors all go through here, so each number carries one
// description unless the engine has a better one.
[[noreturn]] void raise(long number, const QString& description = QString());
QString standardDescription(long number);
// The same error raised by using what failed to open before.
[[noreturn]] void raiseFollowOn(long number);

} // namespace ado
