#pragma once

#include <string>
#include <vector>

// Each ltkctl command gets the words after its own name and returns the exit
// status: 0 done, 1 no result (as the command says), 2 bad arguments or input,
// 3 the tray program is not running (for the commands that need it). A "--"
// among the words ends the options.
int RunListCommand(const std::vector<std::string>& args);
int RunEdidCommand(const std::vector<std::string>& args);
int RunSensorCommand(const std::vector<std::string>& args);
int RunGainsCommand(const std::vector<std::string>& args);
int RunSimCommand(const std::vector<std::string>& args);
int RunStatusCommand(const std::vector<std::string>& args);
int RunModeCommand(const std::vector<std::string>& args);
int RunPresetCommand(const std::vector<std::string>& args);
int RunBrightnessCommand(const std::vector<std::string>& args);
int RunNeutralCommand(const std::vector<std::string>& args);
int RunShowCommand(const std::vector<std::string>& args);
int RunTransitionCommand(const std::vector<std::string>& args);
int RunStrengthCommand(const std::vector<std::string>& args);
