#include "IniText.h"

#include <cctype>

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

IniLine ParseLine(std::string_view raw, int number, const std::string& section) {
    IniLine line;
    line.raw = std::string(raw);
    line.number = number;
    line.section = section;
    std::string_view text = Trim(raw);
    if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text = Trim(text.substr(3));
    if (text.empty()) return line;
    if (text.front() == ';' || text.front() == '#') {
        line.kind = IniLine::Kind::Comment;
        return line;
    }
    if (text.front() == '[') {
        if (text.back() == ']' && text.size() > 2) {
            line.kind = IniLine::Kind::Section;
            line.section = std::string(Trim(text.substr(1, text.size() - 2)));
            if (!line.section.empty()) return line;
        }
        line.kind = IniLine::Kind::Bad;
        line.section = section;
        return line;
    }
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || Trim(text.substr(0, eq)).empty()) {
        line.kind = IniLine::Kind::Bad;
        return line;
    }
    line.kind = IniLine::Kind::Key;
    line.key = std::string(Trim(text.substr(0, eq)));
    line.value = std::string(Trim(text.substr(eq + 1)));
    return line;
}

}  // namespace

IniText IniText::Parse(std::string_view text) {
    IniText ini;
    ini.endsWithNewline_ = text.empty() || text.back() == '\n';
    std::string section;
    int number = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        IniLine line = ParseLine(raw, ++number, section);
        if (line.kind == IniLine::Kind::Section) section = line.section;
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

bool IniText::HasSection(std::string_view section) const {
    for (const IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Section && EqualNoCase(line.section, section)) return true;
    }
    return false;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
    std::optional<std::string> found;
    for (const IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Key && EqualNoCase(line.section, section) && EqualNoCase(line.key, key))
            found = line.value;
    }
    return found;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string newRaw = std::string(key) + "=" + std::string(value);
    int lastKey = -1;
    int lastContent = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const IniLine& line = lines_[i];
        if (!EqualNoCase(line.section, section)) continue;
        if (line.kind == IniLine::Kind::Key && EqualNoCase(line.key, key)) lastKey = static_cast<int>(i);
        if (line.kind != IniLine::Kind::Blank) lastContent = static_cast<int>(i);
    }
    if (lastKey >= 0) {
        IniLine& line = lines_[lastKey];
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

std::string IniText::Text() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].raw;
        if (i + 1 < lines_.size() || endsWithNewline_) text += '\n';
    }
    return text;
}
