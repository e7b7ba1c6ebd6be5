#pragma once

#include <sys/types.h>

// The id of a child process that ran and has ended (and was reaped): an id
// no process holds now, as a stale lock or temporary file names its writer.
pid_t EndedProcess();
