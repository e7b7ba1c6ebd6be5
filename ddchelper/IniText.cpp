/*
 * Holds an INI text as a list of lines, so that values can be read and changed while the rest
 * stays as it was written. Parse runs the scanner and has LineFrom turn each scanned line into an
 * IniLine with its raw text and the section it belongs to. Value and HasSection search that list,
 * Set changes or adds lines in it, and Text joins the raw texts again. Set therefore has to keep
 * raw in step with key and value. Section and key names are compared without regard to case.
 */
#include "IniText.h"

#include "IniScanner.h"
#include "Text.h"

using ltk::EqualNoCase;

namespace {

// Shared by the scanner in Parse and the choice of duplicates in Value, so both follow the same
// rules.
constexpr ltk::IniRules kRules = ltk::SimulationFileRules;

// section is the one in force before this line; a header line replaces it with its own name.
IniLine LineFrom(std::string_view text, const ltk::IniScannedLine& scanned, int number, const std::string& section) {
    IniLine line;
    // Drops the '\n' but keeps a '\r' before it: "a=1\r\n" gives the raw text "a=1\r". The last
    // line may have no '\n' to drop.
    const size_t rawEnd = scanned.end > scanned.begin && text[scanned.end - 1] == '\n' ? scanned.end - 1 : scanned.end;
    line.raw = std::string(text.substr(scanned.begin, rawEnd - scanned.begin));
    line.number = number;
    line.section = section;
    switch (scanned.kind) {
    case ltk::IniScannedLine::Kind::Blank:
        break;
    case ltk::IniScannedLine::Kind::Comment:
        line.kind = IniLine::Kind::Comment;
        break;
    case ltk::IniScannedLine::Kind::Other:
        line.kind = IniLine::Kind::Bad;
        break;
    case ltk::IniScannedLine::Kind::Section:
        line.kind = IniLine::Kind::Section;
        line.section = std::string(scanned.name.In(text));
        break;
    case ltk::IniScannedLine::Kind::Key:
        // A key needs a name in our own format.
        if (scanned.name.begin == scanned.name.end) {
            line.kind = IniLine::Kind::Bad;
            break;
        }
        line.kind = IniLine::Kind::Key;
        line.key = std::string(scanned.name.In(text));
        line.value = std::string(scanned.value.In(text));
        break;
    }
    return line;
}

}  // namespace

IniText IniText::Parse(std::string_view text) {
    IniText ini;
    // Empty text counts as ended, so lines added to it later finish with a newline.
    ini.endsWithNewline_ = text.empty() || text.back() == '\n';
    std::string section;
    int number = 0;
    ltk::IniLineScanner scanner(text, kRules);
    ltk::IniScannedLine scanned;
    while (scanner.Next(scanned)) {
        IniLine line = LineFrom(text, scanned, ++number, section);
        // Carried on to the lines that follow, until the next header. Lines before the first
        // header have an empty section name.
        if (line.kind == IniLine::Kind::Section) section = line.section;
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

// Looks for the header line itself, so a section without keys is found too.
bool IniText::HasSection(std::string_view section) const {
    for (const IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Section && EqualNoCase(line.section, section)) return true;
    }
    return false;
}

// Sections with the same name are searched as one. Among duplicate keys the first or the last
// value is returned, as the rules say; nullopt means no such key, while a key with nothing after
// it can give an empty string.
std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
    std::optional<std::string> found;
    for (const IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Key && EqualNoCase(line.section, section) && EqualNoCase(line.key, key)) {
            found = line.value;
            if (kRules.firstValueWins) break;
        }
    }
    return found;
}

// Rewrites the last matching key line, else adds one to the section, else adds the section at the
// end. Line numbers stay those of the parsed text: an added line gets none and later ones are not
// renumbered.
void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string newRaw = std::string(key) + "=" + std::string(value);
    int lastKey = -1;
    int lastContent = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const IniLine& line = lines_[i];
        if (!EqualNoCase(line.section, section)) continue;
        if (line.kind == IniLine::Kind::Key && EqualNoCase(line.key, key)) lastKey = static_cast<int>(i);
        // The header counts as content, so a section with no keys still gives a place to insert.
        // Blank lines do not count: for "[A]", "x=1", "", "[B]" a new key in A goes right after
        // "x=1", ahead of the blank line.
        if (line.kind != IniLine::Kind::Blank) lastContent = static_cast<int>(i);
    }
    if (lastKey >= 0) {
        IniLine& line = lines_[lastKey];
        // raw still carries the '\r' of a CRLF ending, which the new text must keep or this line
        // alone would end differently.
        const bool crlf = !line.raw.empty() && line.raw.back() == '\r';
        line.raw = newRaw + (crlf ? "\r" : "");
        line.value = std::string(value);
        return;
    }
    IniLine added;
    added.kind = IniLine::Kind::Key;
    added.raw = newRaw;
    added.section = std::string(section);
    added.key = std::string(key);
    added.value = std::string(value);
    if (lastContent >= 0) {
        const std::string& neighbour = lines_[lastContent].raw;
        // A new line takes its ending from the line it follows.
        if (!neighbour.empty() && neighbour.back() == '\r') added.raw += '\r';
        lines_.insert(lines_.begin() + lastContent + 1, std::move(added));
        return;
    }
    if (!endsWithNewline_) endsWithNewline_ = true;  // the old last line needs its end now
    IniLine header;
    header.kind = IniLine::Kind::Section;
    header.raw = "[" + std::string(section) + "]";
    header.section = std::string(section);
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(added));
}

// Puts back the '\n' that LineFrom removed; the last line gets one only if the text ended with one
// or Set added a section. Untouched lines come out with their comments and spacing.
std::string IniText::Text() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].raw;
        if (i + 1 < lines_.size() || endsWithNewline_) text += '\n';
    }
    return text;
}
