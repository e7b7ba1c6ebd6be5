#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SetupFlags.h"

namespace driversetup {

// Only this many words of the command line are looked at.
inline constexpr std::size_t kExaminedWords = 10;

// The arguments after the program's name joined by single spaces: the tool
// reads one command line, so an argument holding a space becomes two words.
std::string JoinArguments(int argc, const char* const* argv);

// Words separated by runs of the space character; nothing else separates.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The six options, without regard to case; a later option overrides an
// earlier one and every other word is ignored.
SetupFlags ParseSetupFlags(const std::vector<std::string>& words);

// What a run is asked for besides the setup: "--help" or "-h" ask for the
// usage, "--version" for the version (any case, among the examined words; a
// later one wins). Either is printed and nothing else is done, so a root
// typing --help to learn the tool installs nothing.
enum class InformationAsked { None, Usage, Version };
InformationAsked AskedForInformation(const std::vector<std::string>& words);

}  // namespace driversetup
