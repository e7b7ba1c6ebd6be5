// Feeds arbitrary file text and names to the INI parser and editor, and
// checks after every edit that the value written reads back and that no
// other value changed.
#include "IniDocument.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(reinterpret_cast<const char*>(data)), size_(size) {}
    QString Name(size_t maxLength) {
        if (pos_ >= size_) return {};
        const size_t wanted = uint8_t(data_[pos_]) % (maxLength + 1);
        ++pos_;
        const size_t n = std::min(wanted, size_ - pos_);
        const QString s = QString::fromUtf8(data_ + pos_, qsizetype(n));
        pos_ += n;
        return s;
    }
    QByteArray Rest() const { return pos_ < size_ ? QByteArray(data_ + pos_, qsizetype(size_ - pos_)) : QByteArray(); }

private:
    const char* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

QString Normalized(QString s) {
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(Normalized(a), Normalized(b), Qt::CaseInsensitive) == 0;
}

// Names the line grammar can hold: a section name without ']', a key
// without '=' that does not read as a header or a comment.
bool Representable(const QString& section, const QString& key) {
    const QString k = Normalized(key);
    return !Normalized(section).contains(u']') && !k.contains(u'=') && !k.startsWith(u'[') && !k.startsWith(u';');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const QString section = input.Name(12);
    const QString key = input.Name(12);
    const QString value = input.Name(24);
    IniDocument document(input.Rest());

    std::vector<std::pair<QString, QString>> probes;
    for (const QString& s : {section, QStringLiteral("S"), QString()}) {
        for (const QString& k : {key, QStringLiteral("k"), QStringLiteral("j")}) probes.emplace_back(s, k);
    }
    std::vector<std::optional<QString>> before;
    for (const auto& [s, k] : probes) before.push_back(document.Value(s, k));

    document.SetValue(section, key, value);

    if (Representable(section, key)) {
        const std::optional<QString> read = document.Value(section, key);
        if (!read || *read != Normalized(value)) std::abort();
        for (size_t i = 0; i < probes.size(); ++i) {
            const auto& [s, k] = probes[i];
            if (SameName(s, section) && SameName(k, key)) continue;
            if (document.Value(s, k) != before[i]) std::abort();
        }
    }
    return 0;
}
