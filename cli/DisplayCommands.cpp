#include <cstdio>
#include "Commands.h"

int RunListCommand(const std::vector<std::string>&) {
    std::fprintf(stderr, "ltkctl: this command is not built yet\n");
    return 2;
}
int RunEdidCommand(const std::vector<std::string>&) {
    std::fprintf(stderr, "ltkctl: this command is not built yet\n");
    return 2;
}
int RunSensorCommand(const std::vector<std::string>&) {
    std::fprintf(stderr, "ltkctl: this command is not built yet\n");
    return 2;
}
