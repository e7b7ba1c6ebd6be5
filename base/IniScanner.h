#pragma once

#include <cstddef>
#include <string_view>

namespace ltk {

// Where the INI files the program reads differ, each on purpose. The
// settings and language files follow the private-profile rules users and
// other tools know; the simulation file and its state are our own format,
// strict so that a typing slip is reported rather than read as something.
struct IniRules {
    bool hashStartsComment;   // '#', like ';', starts a comment line
    bool sectionMustEndLine;  // "[name]" must be the whole line; else the name
                              // runs to the first ']' (or the line's end)
    bool firstValueWins;      // of a key given twice in a section
};
inline constexpr IniRules PrivateProfileRules{false, false, true};
inline constexpr IniRules SimulationFileRules{true, true, false};

// A part of the scanned text, as byte offsets.
struct IniSpan {
    size_t begin = 0;
    size_t end = 0;
    std::string_view In(std::string_view text) const { return text.substr(begin, end - begin); }
};

struct IniScannedLine {
    enum class Kind { Blank, Comment, Section, Key, Other };
    Kind kind = Kind::Blank;
    size_t begin = 0;       // the line's first byte (a byte-order mark included)
    size_t contentEnd = 0;  // before its "\r\n", "\n" or final "\r"
    size_t end = 0;         // after its line break
    IniSpan name;           // Section, Key: the name without surrounding blanks
    IniSpan value;          // Key: the value without surrounding blanks; when
                            // empty, it starts at the line's content end
};

// Walks an INI text line by line, classifying each: blank, comment,
// "[section]", "key=value" or other. A UTF-8 byte-order mark at the very
// start is skipped; names and values are trimmed of blanks.
class IniLineScanner {
public:
    IniLineScanner(std::string_view text, const IniRules& rules) : text_(text), rules_(rules) {}
    bool Next(IniScannedLine& line);

private:
    void Classify(IniScannedLine& line, size_t contentBegin) const;

    std::string_view text_;
    IniRules rules_;
    size_t pos_ = 0;
};

}  // namespace ltk
