/*
 * Turns the program's arguments into setup choices in two steps: they are joined into one line and
 * split again at spaces, then the words are scanned for options. The setup flags and the request
 * for information come from separate scans of the same words, neither of which reports a word it
 * does not know.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cstddef>

namespace driversetup {

namespace {

// Changes only A to Z, so matching does not depend on the locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view word, std::string_view option) {
    // The sizes are compared first because std::equal reads as many characters from `option` as
    // `word` has.
    return word.size() == option.size() && std::equal(word.begin(), word.end(), option.begin(),
                                                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

}  // namespace

std::string JoinArguments(int argc, const char* const* argv) {
    std::string line;
    // Starts past the program's name; an argc of 0 or 1 gives an empty line.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// For "-i  -fno" the first word spans 0 to 2, the search resumes at 2, skips both spaces and takes
// 4 to 8. Runs of spaces, leading or trailing ones included, thus never produce an empty word.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        words.emplace_back(line.substr(start, end - start));
        pos = end;
    }
    return words;
}

// Options not given keep the defaults of SetupFlags. Each pair sets one flag, so "-i -u" ends with
// install false, while an eleventh word has no effect.
SetupFlags ParseSetupFlags(const std::vector<std::string>& words) {
    SetupFlags flags;
    const std::size_t count = std::min(words.size(), kExaminedWords);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& w = words[i];
        if (EqualsIgnoringCase(w, "-i"))
            flags.install = true;
        else if (EqualsIgnoringCase(w, "-u"))
            flags.install = false;
        else if (EqualsIgnoringCase(w, "-fyes"))
            flags.files = true;
        else if (EqualsIgnoringCase(w, "-fno"))
            flags.files = false;
        else if (EqualsIgnoringCase(w, "-ryes"))
            flags.registerLibrary = true;
        else if (EqualsIgnoringCase(w, "-rno"))
            flags.registerLibrary = false;
    }
    return flags;
}

InformationAsked AskedForInformation(const std::vector<std::string>& words) {
    InformationAsked asked = InformationAsked::None;
    const std::size_t count = std::min(words.size(), kExaminedWords);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& w = words[i];
        if (EqualsIgnoringCase(w, "--help") || EqualsIgnoringCase(w, "-h"))
            asked = InformationAsked::Usage;
        else if (EqualsIgnoringCase(w, "--version"))
            asked = InformationAsked::Version;
    }
    return asked;
}

}  // namespace driversetup
