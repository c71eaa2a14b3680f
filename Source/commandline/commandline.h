#pragma once

// The program's command-line modes: checking, laying out anew, converting and
// comparing colour files from a script. They need a QCoreApplication only, so
// that they run without a window and without a display; help and messages
// are in French.

#include <QStringList>

namespace CommandLine {

// Exit statuses: nothing found, something found (or a file would change, or
// two files differ), and trouble: a file that cannot be read or written, or
// wrong options.
enum Status { Clean = 0, Found = 1, Trouble = 2 };

// Whether the arguments (argv, the program first) ask for a command-line mode
// rather than the editor: any argument after the program starts with "-".
bool isWanted(int argc, const char *const *argv);

// Runs the mode the arguments ask for and gives its exit status. Call with a
// QCoreApplication in place; --help and --version end the program there.
int run(const QStringList &arguments);

}  // namespace CommandLine
