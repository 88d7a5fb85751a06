#pragma once

// tallybook-send --menu TAG PATH: one click of the program's file-manager
// menu items. Only the items' three tags and exactly one path are taken.
constexpr const char* kMenuModeOption = "--menu";

// The exit code: 0 taken, 1 the program is not running or did not answer,
// 2 a request that is refused.
int RunMenuMode(int argc, char** argv);
