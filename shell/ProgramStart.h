#pragma once

// 1 when a top-level window titled exactly "Hue Workshop" exists on this
// desktop (shown or not), otherwise 0.
int IsBlackListedProgramRunning();

// The program entry: the single-instance and black-list tests, the
// application with its title, the main window and the message loop. Reads
// no argument (Qt's own aside). Returns 1 when no desktop can be reached
// (after one line on stderr), otherwise 0.
int RunLumenToneKeeper(int argc, char** argv);
