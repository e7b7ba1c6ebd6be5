// LumenToneKeeperProject1: the tray program.
#include <cstdio>
#include <cstring>

#include "ProgramStart.h"
#include "ProjectVersion.h"

int main(int argc, char** argv) {
    // Answered before anything else, so it works without a desktop and beside
    // a running copy.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Lumen Tone Keeper %s\n", LTK_VERSION);
            return 0;
        }
    }
    return RunLumenToneKeeper(argc, argv);
}
