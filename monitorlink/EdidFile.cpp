#include "EdidFile.h"

#include <optional>
#include <string>

#include "Hex.h"
#include "Text.h"

namespace {

constexpr std::string_view kReportMarkers[] = {"edid-decode (hex):", "EDID (hex):"};

bool IsTextByte(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t'; }

bool LooksLikeText(std::string_view contents) {
    for (char c : contents) {
        if (!IsTextByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

using ltk::Trim;

// Appends the bytes of one line of hex; false (and nothing appended) when the
// line is not made of whole hex pairs.
bool AppendHexLine(std::string_view line, std::vector<uint8_t>& bytes) {
    const std::optional<std::vector<uint8_t>> lineBytes = ltk::ParseHexBytes(line, " \t");
    if (!lineBytes) return false;
    bytes.insert(bytes.end(), lineBytes->begin(), lineBytes->end());
    return true;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Index of the first line after a report marker; -1 when the text has none.
long ReportStart(const std::vector<std::string_view>& lines) {
    for (std::string_view marker : kReportMarkers) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (Trim(lines[i]) == marker) return static_cast<long>(i + 1);
        }
    }
    return -1;
}

bool ParseHexText(std::string_view text, std::vector<uint8_t>& bytes, std::string& error) {
    const std::vector<std::string_view> lines = Lines(text);
    const long start = ReportStart(lines);
    const bool report = start >= 0;
    for (size_t i = report ? static_cast<size_t>(start) : 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty()) continue;
        if (AppendHexLine(line, bytes)) continue;
        // In a report the hex dump ends at the first line of other text.
        if (report && !bytes.empty()) return true;
        error = "line " + std::to_string(i + 1) + " is not hex bytes";
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace

bool ParseEdidFile(std::string_view contents, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    if (contents.empty()) {
        error = "the file is empty";
        return false;
    }
    if (LooksLikeText(contents)) {
        if (!ParseHexText(contents, bytes, error)) return false;
    } else {
        bytes.assign(contents.begin(), contents.end());
    }
    if (bytes.size() < EdidBlockSize) {
        error = "an EDID has at least " + std::to_string(EdidBlockSize) + " bytes, this one " +
                std::to_string(bytes.size());
        bytes.clear();
        return false;
    }
    return true;
}
