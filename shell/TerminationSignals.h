#pragma once

class QObject;

// SIGTERM, SIGINT and SIGHUP (the end of a desktop session, Ctrl+C in a
// terminal) ask the application to quit through its event loop, so the
// program ends as "Exit" ends it instead of being cut off mid-transfer.
// Needs the application object; `parent` owns the notifier.
void QuitOnTerminationSignals(QObject* parent);

// Sleeps up to `ms` without handling any event; returns early, true, when a
// termination signal has come (it is left for the event loop to act on).
// A plain sleep before QuitOnTerminationSignals.
bool SleepUnlessTerminationSignal(int ms);
