#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of an INI text as it stands in the file.
struct IniLine {
    enum class Kind { Blank, Comment, Section, Key, Bad };
    Kind kind = Kind::Blank;
    std::string raw;      // the line without its '\n' (a '\r' stays)
    int number = 0;       // 1-based line number
    std::string section;  // Section: its name; Key/Bad: the section it is in
    std::string key;      // Key: trimmed name
    std::string value;    // Key: trimmed value
};

// An INI text kept line by line, so that one value can be changed while every
// other line, comment and blank stays as it was. Lines are read with the
// simulation file's rules (ltk::SimulationFileRules): section and key names
// match without regard to case, ';' and '#' start comment lines, a key given
// twice has its last value.
class IniText {
public:
    static IniText Parse(std::string_view text);

    const std::vector<IniLine>& Lines() const { return lines_; }
    bool HasSection(std::string_view section) const;
    // The last value of `key` in `section`, if there is one.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Changes the last `key` line of `section`, or adds one after the section's
    // last line with content; a missing section is added at the end.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    std::string Text() const;

private:
    std::vector<IniLine> lines_;
    bool endsWithNewline_ = true;
};
