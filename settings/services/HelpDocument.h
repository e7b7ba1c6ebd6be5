#pragma once

#include <QString>

// Opens "./Help/" + helpFileName (relative to the current directory) with the
// desktop's associated application. A name that is not a plain file name
// opens nothing; an empty name opens the Help folder itself.
void OpenHelpDocument(const QString& helpFileName);
