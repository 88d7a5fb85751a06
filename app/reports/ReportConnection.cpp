/*
 * Connects a new clsConnect through gActivePlug, filling that global first if empty.
 */
#include "ReportConnection.h"

#include "app/data/ConnectionGlobals.h"

clsConnect ConnectActivePlug() {
    if (!gActivePlug)
        gActivePlug = std::make_shared<clsConnectPlug>();
    clsConnect cn;
    cn.Connect(*gActivePlug);
    return cn;
}
