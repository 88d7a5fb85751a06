#pragma once

#include "app/data/clsConnect.h"

// A connection of its own on the active connection descriptor, which is made
// with the default settings when there is none yet.
clsConnect ConnectActivePlug();
