#include <cstdio>
#include "Commands.h"

int RunSimCommand(const std::vector<std::string>&) {
    std::fprintf(stderr, "ltkctl: this command is not built yet\n");
    return 2;
}
