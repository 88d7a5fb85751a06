/*
 * Looks up the effective user id in the account database and decodes its login name.
 */
#include "UserAccount.h"

#include <pwd.h>
#include <unistd.h>

namespace desktop {

QString ProcessUserName() {
    const passwd* pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_name)
        return {};
    return QString::fromLocal8Bit(pw->pw_name);
}

} // namespace desktop
