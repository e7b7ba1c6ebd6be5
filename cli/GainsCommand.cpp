#include <cstdio>
#include "Commands.h"

int RunGainsCommand(const std::vector<std::string>&) {
    std::fprintf(stderr, "ltkctl: this command is not built yet\n");
    return 2;
}
