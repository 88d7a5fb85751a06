#include "JetPassword.h"

#include "app/foundation/RegistrySettings.h"

const QString kJetDbPasswordValue = QStringLiteral("JetDbPassword");

namespace {
// The value the program was shipped with, kept as the default.
const QString kShippedPassword = QStringLiteral("70868");
} // namespace

QString JetDatabasePassword() {
    const QString stored =
        RegReadByRule(kJetDbPasswordValue, RegReadRule::NulsThenFalse).toString();
    return stored.isEmpty() ? kShippedPassword : stored;
}
