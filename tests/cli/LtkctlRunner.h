#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct LtkctlRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Variables to set (a value) or remove (nullopt) in the test's own environment.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Runs build/bin/ltkctl with `words`, as a user runs it from the program's
// folder, and collects its exit status and both outputs.
LtkctlRun RunLtkctl(const std::vector<std::string>& words, const EnvironmentChanges& environment = {});
