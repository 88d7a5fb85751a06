#pragma once

// The command-line option that prints the name of the UNO pipe this program
// attaches to LibreOffice Writer on, for Writer's accept option:
//   soffice --writer --accept="pipe,name=$(tallybook --word-pipe);urp;"
bool IsWordPipeCommand(int argc, char* argv[]);
// Prints the name on the standard output; no window. Returns 0.
int WordPipeMain(int argc, char* argv[]);
