#pragma once

#include <string>
#include <vector>

// Each ltkctl command gets the words after its own name and returns the exit
// status: 0 done, 1 no result (as the command says), 2 bad arguments or input.
int RunListCommand(const std::vector<std::string>& args);
int RunEdidCommand(const std::vector<std::string>& args);
int RunSensorCommand(const std::vector<std::string>& args);
int RunGainsCommand(const std::vector<std::string>& args);
int RunSimCommand(const std::vector<std::string>& args);
