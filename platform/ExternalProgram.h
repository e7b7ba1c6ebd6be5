#pragma once

#include <QString>

// Starts the program named by the command line's first word (the program's
// own folder first, then PATH), words split at blanks, without waiting and
// never through a shell. Always returns 0.
int StartExternalProgram(const QString& commandLine);

// Opens a file or folder with the desktop's associated application and
// returns at once.
void OpenWithDesktop(const QString& path);
