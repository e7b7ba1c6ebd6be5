#pragma once

class QObject;

// SIGTERM, SIGINT and SIGHUP (the end of a desktop session, Ctrl+C in a
// terminal) ask the application to quit through its event loop, so the
// program ends as "Exit" ends it instead of being cut off mid-transfer.
// Needs the application object; `parent` owns the notifier.
void QuitOnTerminationSignals(QObject* parent);
