#pragma once

#include <QString>

namespace desktop {

// The login name of the account that owns the process (not what the
// environment claims); empty when the account database has no entry.
QString ProcessUserName();

} // namespace desktop
