/*
 * Stores a request's number and text unchecked, so it always succeeds.
 */
#include "clsShellMessage.h"

bool clsShellMessage::SetCommand(int32_t prm, const QString& docpath) {
    ShellParam = prm;
    path = docpath;
    return true;
}
