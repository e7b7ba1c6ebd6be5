// LumenToneKeeperProject1: the tray program.
#include "ProgramStart.h"

int main(int argc, char** argv) { return RunLumenToneKeeper(argc, argv); }
