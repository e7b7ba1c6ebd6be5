#include "IniDocument.h"

#include <QStringDecoder>
#include <cstring>
#include <utility>

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

struct Range {
    qsizetype begin = 0;
    qsizetype end = 0;
};

Range Trimmed(const QByteArray& bytes, Range r) {
    while (r.begin < r.end && IsBlank(bytes[r.begin])) ++r.begin;
    while (r.end > r.begin && IsBlank(bytes[r.end - 1])) --r.end;
    return r;
}

// Searches one line only, so that long runs of odd lines stay linear.
qsizetype Find(const QByteArray& bytes, char c, Range r) {
    if (r.begin >= r.end) return -1;
    const void* hit = std::memchr(bytes.constData() + r.begin, c, size_t(r.end - r.begin));
    return hit == nullptr ? -1 : static_cast<const char*>(hit) - bytes.constData();
}

// Like QString::fromUtf8, but a U+FEFF at the start of a name or value is
// kept: only the one at the start of the file is a byte-order mark.
QString Decode(const QByteArray& bytes, Range r) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.constData() + r.begin, r.end - r.begin));
}

bool EndsWithLineBreak(const QByteArray& bytes, qsizetype end) { return end > 0 && bytes[end - 1] == '\n'; }

enum class LineKind { Other, Section, Key };

struct Line {
    qsizetype begin = 0;       // first byte of the line
    qsizetype contentEnd = 0;  // before the line break
    qsizetype end = 0;         // after the line break
    LineKind kind = LineKind::Other;
    Range name;        // section or key name, trimmed
    Range value;       // key lines: the value, trimmed
    qsizetype valueStart = 0;  // key lines: where a new value goes
};

// Walks the lines of the text one by one, classifying each.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes) : bytes_(bytes) {
        if (bytes_.startsWith(kBom)) pos_ = 3;
    }

    bool Next(Line& line) {
        if (pos_ >= bytes_.size()) return false;
        line = Line{};
        line.begin = pos_;
        const qsizetype newline = bytes_.indexOf('\n', pos_);
        line.end = newline < 0 ? bytes_.size() : newline + 1;
        line.contentEnd = newline < 0 ? bytes_.size() : newline;
        if (line.contentEnd > line.begin && bytes_[line.contentEnd - 1] == '\r') --line.contentEnd;
        pos_ = line.end;
        Classify(line);
        return true;
    }

private:
    void Classify(Line& line) const {
        const Range content = Trimmed(bytes_, {line.begin, line.contentEnd});
        if (content.begin == content.end) return;
        const char first = bytes_[content.begin];
        if (first == ';') return;
        if (first == '[') {
            qsizetype close = Find(bytes_, ']', {content.begin + 1, content.end});
            if (close < 0) close = content.end;
            line.kind = LineKind::Section;
            line.name = Trimmed(bytes_, {content.begin + 1, close});
            return;
        }
        const qsizetype equals = Find(bytes_, '=', content);
        if (equals < 0) return;
        line.kind = LineKind::Key;
        line.name = Trimmed(bytes_, {content.begin, equals});
        line.value = Trimmed(bytes_, {equals + 1, line.contentEnd});
        // Blanks after '=' stay where they are, also before an empty value.
        line.valueStart = line.value.begin;
    }

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

QString Sanitized(QStringView text) {
    QString s = text.toString();
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Names are looked up as they are stored: without surrounding blanks.
QString NameForLookup(QStringView name) {
    QString s = Sanitized(name);
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() < 128 && IsBlank(char(s[b].unicode()))) ++b;
    while (e > b && s[e - 1].unicode() < 128 && IsBlank(char(s[e - 1].unicode()))) --e;
    return s.mid(b, e - b);
}

bool NameMatches(const QByteArray& bytes, Range r, const QString& wanted) {
    return QString::compare(Decode(bytes, r), wanted, Qt::CaseInsensitive) == 0;
}

}  // namespace

IniDocument::IniDocument(QByteArray bytes) : bytes_(std::move(bytes)) {}

std::optional<QString> IniDocument::Value(QStringView section, QStringView key) const {
    const QString wantedSection = NameForLookup(section);
    const QString wantedKey = NameForLookup(key);
    LineReader reader(bytes_);
    Line line;
    bool inSection = wantedSection.isEmpty();
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            inSection = NameMatches(bytes_, line.name, wantedSection);
        } else if (line.kind == LineKind::Key && inSection && NameMatches(bytes_, line.name, wantedKey)) {
            return Decode(bytes_, line.value);
        }
    }
    return std::nullopt;
}

void IniDocument::SetValue(QStringView section, QStringView key, QStringView value) {
    const QString wantedSection = NameForLookup(section);
    const QString wantedKey = NameForLookup(key);
    const QByteArray encodedValue = Sanitized(value).toUtf8();
    const QByteArray eol = LineEnding();

    LineReader reader(bytes_);
    Line line;
    bool inSection = wantedSection.isEmpty();
    bool inFirstSection = inSection;
    bool sectionSeen = inSection;
    qsizetype insertAt = 0;  // after the last key (or the header) of the first such section
    bool insertNeedsBreak = false;
    if (inSection && bytes_.startsWith(kBom)) insertAt = 3;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            inSection = NameMatches(bytes_, line.name, wantedSection);
            inFirstSection = inSection && !sectionSeen;
            if (inFirstSection) {
                sectionSeen = true;
                insertAt = line.end;
                insertNeedsBreak = !EndsWithLineBreak(bytes_, line.end);
            }
            continue;
        }
        if (line.kind != LineKind::Key || !inSection) continue;
        if (NameMatches(bytes_, line.name, wantedKey)) {
            bytes_.replace(line.valueStart, line.contentEnd - line.valueStart, encodedValue);
            return;
        }
        if (inFirstSection) {
            insertAt = line.end;
            insertNeedsBreak = !EndsWithLineBreak(bytes_, line.end);
        }
    }

    const QByteArray keyLine = wantedKey.toUtf8() + '=' + encodedValue + eol;
    if (sectionSeen) {
        QByteArray inserted = (insertNeedsBreak ? eol : QByteArray()) + keyLine;
        // At the very start, a key beginning with U+FEFF would read as a
        // byte-order mark; a real mark in front keeps it part of the key.
        if (insertAt == 0 && inserted.startsWith(kBom)) inserted.prepend(kBom);
        bytes_.insert(insertAt, inserted);
        return;
    }
    if (!bytes_.isEmpty() && !bytes_.endsWith('\n')) bytes_.append(eol);
    bytes_.append('[' + wantedSection.toUtf8() + ']' + eol + keyLine);
}

QByteArray IniDocument::LineEnding() const {
    const qsizetype newline = bytes_.indexOf('\n');
    if (newline > 0 && bytes_[newline - 1] == '\r') return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}
