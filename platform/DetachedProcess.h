#pragma once

#include <QString>
#include <QStringList>

// Starts `executable` with `arguments` (argv[0] is `programName`) in a
// session of its own, with default signal handling and an empty signal
// mask, without a shell and without waiting. A thread of ours waits for
// its end so that it never lingers as a zombie. False when it could not be
// started.
bool StartDetachedProcess(const QString& executable, const QString& programName, const QStringList& arguments);
