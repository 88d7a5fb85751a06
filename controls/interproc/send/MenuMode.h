#pragma once

// tallybook-send --menu TAG PATH...: a click of the program's file-manager
// menu items on a file manager's whole selection. Only the items' three
// tags and paths the program could open are taken; the selection travels
// as one request, so that the program answers for all of it at once.
constexpr const char* kMenuModeOption = "--menu";

// The exit code: 0 every path taken, 1 the program is not running or did not
// answer, 2 a request, or one of its paths, that was refused (each named).
int RunMenuMode(int argc, char** argv);
