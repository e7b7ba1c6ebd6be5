#include "IniDocument.h"

#include <QStringDecoder>
#include <string_view>
#include <utility>

#include "IniScanner.h"
#include "Text.h"

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

using ltk::IsBlank;

// Byte offsets into the text.
struct Range {
    qsizetype begin = 0;
    qsizetype end = 0;
};

Range RangeOf(ltk::IniSpan span) { return {qsizetype(span.begin), qsizetype(span.end)}; }

// Like QString::fromUtf8, but a U+FEFF at the start of a name or value is
// kept: only the one at the start of the file is a byte-order mark.
QString Decode(const QByteArray& bytes, Range r) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.constData() + r.begin, r.end - r.begin));
}

bool EndsWithLineBreak(const QByteArray& bytes, qsizetype end) { return end > 0 && bytes[end - 1] == '\n'; }

enum class LineKind { Other, Section, Key };

struct Line {
    qsizetype contentEnd = 0;  // before the line break
    qsizetype end = 0;         // after the line break
    LineKind kind = LineKind::Other;
    Range name;                // section or key name, trimmed
    qsizetype valueStart = 0;  // key lines: where the value starts (blanks after '=' stay)
    Range value;               // key lines: the value, trimmed
};

// Value() and SetValue() stop at the first match: the private-profile rule.
static_assert(ltk::PrivateProfileRules.firstValueWins);

// Walks the lines of the text one by one with the private-profile rules.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes)
        : scanner_(std::string_view(bytes.constData(), size_t(bytes.size())), ltk::PrivateProfileRules) {}

    bool Next(Line& line) {
        ltk::IniScannedLine scanned;
        if (!scanner_.Next(scanned)) return false;
        line = Line{};
        line.contentEnd = qsizetype(scanned.contentEnd);
        line.end = qsizetype(scanned.end);
        line.name = RangeOf(scanned.name);
        line.value = RangeOf(scanned.value);
        line.valueStart = line.value.begin;
        switch (scanned.kind) {
        case ltk::IniScannedLine::Kind::Section:
            line.kind = LineKind::Section;
            break;
        case ltk::IniScannedLine::Kind::Key:
            line.kind = LineKind::Key;
            break;
        default:
            line.kind = LineKind::Other;
            break;
        }
        return true;
    }

private:
    ltk::IniLineScanner scanner_;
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
