#pragma once

#include <QString>
#include <functional>

// Starts the program named by the command line's first word (the program's
// own folder first, then PATH), words split at blanks, without waiting and
// never through a shell. Always returns 0.
int StartExternalProgram(const QString& commandLine);

// Opens a file or folder with the desktop's associated application and
// returns at once. `unopened` runs later, from the event loop, when nothing
// took it: the desktop has no opener, or its opener (xdg-open) found no
// application for the file or no file.
void OpenWithDesktop(const QString& path, std::function<void()> unopened = {});
