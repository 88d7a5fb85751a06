#pragma once

// tallybook-send --menu TAG PATH: one click of the program's file-manager
// menu items. Only the items' three tags and one path are taken.
constexpr const char* kMenuModeOption = "--menu";

// The exit code: 0 taken, 1 the program is not running or did not answer,
// 2 a request that is refused.
int RunMenuMode(int argc, char** argv);

// tallybook-send --menu TAG PATH...: a file manager's whole selection, one
// click after another in the order given; the exit code is the worst.
int RunMenuModeForEach(int argc, char** argv);
