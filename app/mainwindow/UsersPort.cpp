#include "UsersPort.h"

#include "app/foundation/RegistrySettings.h"

int16_t gLoggedIn = 0;

void ResetLoggedIn() {
    gLoggedIn = 0;
}

bool PendingC_Permits::IsToLogInWhenStart() {
    return RegGetLoginOnStart();
}
