/*
 * Splits INI text into classified lines without copying it: results are byte offsets into the
 * caller's text, which must outlive the scanner. Next finds a line's bounds and moves on, then
 * Classify trims the content and decides its kind from the first character or an '='. Repeated
 * keys are each reported, as firstValueWins is not consulted here.
 */
#include "IniScanner.h"

#include <algorithm>

#include "Text.h"

namespace ltk {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

IniSpan Trimmed(std::string_view text, IniSpan span) {
    while (span.begin < span.end && IsBlank(text[span.begin])) ++span.begin;
    while (span.end > span.begin && IsBlank(text[span.end - 1])) --span.end;
    return span;
}

// Searches one line only, so that long runs of odd lines stay linear.
size_t Find(std::string_view text, char c, IniSpan span) {
    const size_t at =
        span.begin < span.end ? text.substr(span.begin, span.end - span.begin).find(c) : std::string_view::npos;
    return at == std::string_view::npos ? std::string_view::npos : span.begin + at;
}

}  // namespace

bool IniLineScanner::Next(IniScannedLine& line) {
    if (pos_ >= text_.size()) return false;
    // Clears what the previous line left, since Classify sets only the fields its kind needs; a
    // blank line keeps this default kind.
    line = IniScannedLine{};
    line.begin = pos_;
    const size_t newline = text_.find('\n', pos_);
    line.end = newline == std::string_view::npos ? text_.size() : newline + 1;
    // For "a=1\r\n" at offset 0, end is 5 and contentEnd, once the '\r' is dropped below, is 3.
    line.contentEnd = newline == std::string_view::npos ? text_.size() : newline;
    if (line.contentEnd > line.begin && text_[line.contentEnd - 1] == '\r') --line.contentEnd;
    const size_t contentBegin = pos_ == 0 && text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : pos_;
    pos_ = line.end;
    Classify(line, contentBegin);
    return true;
}

void IniLineScanner::Classify(IniScannedLine& line, size_t contentBegin) const {
    const IniSpan content = Trimmed(text_, {contentBegin, std::max(contentBegin, line.contentEnd)});
    if (content.begin == content.end) return;
    const char first = text_[content.begin];
    if (first == ';' || (first == '#' && rules_.hashStartsComment)) {
        line.kind = IniScannedLine::Kind::Comment;
        return;
    }
    if (first == '[') {
        size_t close = Find(text_, ']', {content.begin + 1, content.end});
        if (rules_.sectionMustEndLine) {
            // The last character must be the ']', so "[a] x", a lone "[" and "[ ]" all become
            // Other.
            close = content.end - 1;
            line.name = Trimmed(text_, {content.begin + 1, close});
            if (text_[close] != ']' || close == content.begin || line.name.begin == line.name.end) {
                line.kind = IniScannedLine::Kind::Other;
                line.name = {};
                return;
            }
        } else {
            // Without a ']' the name runs on: "[a" names section "a".
            if (close == std::string_view::npos) close = content.end;
            line.name = Trimmed(text_, {content.begin + 1, close});
        }
        line.kind = IniScannedLine::Kind::Section;
        return;
    }
    const size_t equals = Find(text_, '=', content);
    if (equals == std::string_view::npos) {
        line.kind = IniScannedLine::Kind::Other;
        return;
    }
    line.kind = IniScannedLine::Kind::Key;
    line.name = Trimmed(text_, {content.begin, equals});
    // Runs to contentEnd, not the trimmed end, so that an empty value lands there: "key=  " gives
    // 6, not 4. Only the first '=' splits: "a=b=c" has the value "b=c".
    line.value = Trimmed(text_, {equals + 1, line.contentEnd});
}

}  // namespace ltk
