#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int exitStatus = -1;  // -1 when it could not be started or did not exit
    std::string out;
    std::string err;
};

// Runs argv (no shell; a bare name is searched in PATH) with the test's environment plus `environment`
// entries ("NAME=value", overriding), stdin from /dev/null, and waits for it.
// Output is captured through files in `scratchFolder`.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& scratchFolder);
