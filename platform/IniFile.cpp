/*
 * Serves settings from an INI file without holding its contents between calls: the path is the
 * object's whole state, so a read loads and parses the file again. Typed reads fetch through
 * StoredValue, cut the text to MaxValueLength and then convert it; typed writes make text of the
 * value and end in WriteValues, which edits the document and replaces the file. A file that cannot
 * be read is an empty one to a reader, but an IniWriteError to a writer.
 */
#include "IniFile.h"

#include "AtomicFile.h"
#include "IniDocument.h"
#include "LocaleDateTime.h"

#include <QLocale>
#include <limits>
#include <utility>

namespace {

// Larger files are never settings or language files: they read as empty and
// are never rewritten, so a stray huge file is neither parsed nor destroyed.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Missing, oversized and unreadable files all come back as no bytes, which sends a read to its
// default. WriteValues must tell these cases apart, so it calls ReadSmallFile itself.
QByteArray LoadForReading(const QString& path) {
    FileReadResult file = ReadSmallFile(path, kMaxFileBytes);
    return file.status == FileReadStatus::Ok ? std::move(file.bytes) : QByteArray();
}

// Decimal with an optional sign, or "0x" hexadecimal (any case) taken as a
// 32-bit pattern, so "0xFFFFFFFF" is -1.
std::optional<int> ParseInteger(const QString& text) {
    QStringView s(text);
    bool negative = false;
    // The sign comes off before the prefix is looked for, so "-0x10" is -16, while "+-5" fails at
    // its second sign.
    if (!s.isEmpty() && (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+'))) {
        negative = s[0] == QLatin1Char('-');
        s = s.mid(1);
    }
    const bool hex = s.size() > 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X'));
    if (hex) s = s.mid(2);
    if (s.isEmpty()) return std::nullopt;
    const int base = hex ? 16 : 10;
    // Negative decimals may go one further, so "-2147483648" parses and "2147483648" does not.
    const qint64 limit = hex ? qint64(std::numeric_limits<quint32>::max())
                             : qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 value = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (hex && (u | 0x20) >= u'a' && (u | 0x20) <= u'f')
            d = 10 + ((u | 0x20) - u'a');
        if (d < 0 || d >= base) return std::nullopt;
        value = value * base + d;
        // Testing after each digit keeps the value below 2^32, so the next multiplication cannot
        // overflow 64 bits however long the text is.
        if (value > limit) return std::nullopt;
    }
    // The 32-bit pattern becomes a signed number before the sign is applied: "0xFFFFFFFE" is -2
    // and "-0xFFFFFFFE" is 2.
    if (hex) value = qint64(qint32(quint32(value)));
    return int(negative ? -value : value);
}

// Cuts to the length a private-profile read returns, never inside a
// surrogate pair.
QString Truncated(QString value) {
    if (value.size() <= IniFile::MaxValueLength) return value;
    qsizetype n = IniFile::MaxValueLength;
    // If the unit at index 2046 is the first half of a pair, its partner falls beyond the cut, so
    // the result is 2046 units long.
    if (value[n - 1].isHighSurrogate()) --n;
    value.truncate(n);
    return value;
}

}  // namespace

IniWriteError::IniWriteError(const QString& path, QString reason)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString()), reason_(std::move(reason)) {}

QString IniWriteError::Description() const {
    const QString text = QString::fromUtf8(what());
    return reason_.isEmpty() ? text : text + QStringLiteral(" (") + reason_ + u')';
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::AsRead(QString text) { return Truncated(std::move(text)); }

std::optional<int> IniFile::WholeNumberOf(const QString& text) { return ParseInteger(text); }

std::optional<QString> IniFile::StoredValue(const QString& section, const QString& key) const {
    return IniDocument(LoadForReading(path_)).Value(section, key);
}

void IniFile::FailWrite(const QString& reason) {
    // A full disk may be full of what killed writers left.
    RemoveStaleTemporaryFiles();
    throw IniWriteError(path_, reason);
}

void IniFile::RemoveStaleTemporaryFiles() const { ::RemoveStaleTemporaryFiles(path_); }

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const std::optional<QString> value = StoredValue(section, key);
    // A key that is there with an empty value gives the empty text, not def.
    return value ? Truncated(*value) : def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    WriteValues({{section, key, value}});
}

bool IniFile::WriteValues(const std::vector<IniValue>& values) {
    if (values.empty()) return false;
    FileReadResult file = ReadSmallFile(path_, kMaxFileBytes);
    if (file.status != FileReadStatus::Ok && file.status != FileReadStatus::Missing) {
        // What is there cannot be read whole, so rewriting it would lose it.
        FailWrite(file.status == FileReadStatus::TooLarge ? QStringLiteral("the file is too large")
                                                          : QStringLiteral("what is there cannot be read as a file"));
    }
    const bool existed = file.status == FileReadStatus::Ok;
    // The document gets a copy of the bytes, because file.bytes is compared with the result below.
    // A missing file starts from an empty document.
    IniDocument document(file.bytes);
    // Applied in order, so of two entries for the same key the later one stands.
    for (const IniValue& value : values) document.SetValue(value.section, value.key, value.value);
    if (existed && document.Bytes() == file.bytes) return false;
    // Checked before anything is written: a file over the limit would read as empty from then on.
    if (document.Bytes().size() > kMaxFileBytes) FailWrite(QStringLiteral("the file is too large"));
    QString reason;
    if (!ReplaceFileAtomically(path_, document.Bytes(), 0666, &reason)) FailWrite(reason);
    return true;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const std::optional<QString> value = StoredValue(section, key);
    if (!value) return def;
    return ParseInteger(Truncated(*value)).value_or(def);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // The default travels through as 1 or 0, so text that is no number, such as "true", gives def,
    // while "2" gives true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<QDateTime> IniFile::ReadDateTime(const QString& section, const QString& key) const {
    const std::optional<QString> value = StoredValue(section, key);
    if (!value) return std::nullopt;
    // Uses the default locale at the time of the read, as WriteDateTime does at the time of the
    // write; text stored under another locale may not parse.
    return ParseLocaleDateTime(Truncated(*value), QLocale());
}

QDateTime IniFile::ReadDateTime(const QString& section, const QString& key, const QDateTime& def) const {
    return ReadDateTime(section, key).value_or(def);
}

void IniFile::WriteDateTime(const QString& section, const QString& key, const QDateTime& value) {
    WriteString(section, key, FormatLocaleDateTime(value, QLocale()));
}
