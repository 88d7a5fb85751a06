/*
 * Checks, before a connection is tried, that the descriptor names its target: a file path in mode
 * 1, a server name in mode 2. An empty one shows a message.
 */
#include "clsConnectPlug.h"

#include "platform/ui/MsgBox.h"

bool clsConnectPlug::Validate() const {
    if (ConnectionMode == 1 && JetDbPath.isEmpty()) {
        MsgBox(QStringLiteral("the path of Microsoft Access Database to connect is empty"),
               vbOKOnly);
        return false;
    }
    if (ConnectionMode == 2 && SqlServerName.isEmpty()) {
        MsgBox(QStringLiteral("the name of sql server or IP to connect is empty\r\n"
                              "please define sql server name in program options"),
               vbOKOnly);
        return false;
    }
    return true;
}
