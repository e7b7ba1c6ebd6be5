/*
 * Converts text to numbers: StrToFloat reads the system locale's notation and throws on bad input,
 * while StrToIntDef scans the characters itself and falls back to the caller's default.
 */
#include "SysUtils.h"

#include <QLocale>
#include <cmath>
#include <limits>

EConvertError::EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}

double StrToFloat(const QString& text) {
    bool ok = false;
    const double value = QLocale::system().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

int StrToIntDef(const QString& text, int def) {
    int pos = 0;
    while (pos < text.size() && text[pos] == u' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && text[pos] == u'$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == u'0' && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        base = 16;
        pos += 2;
    }
    // A sign or prefix with no digit after it, such as "-" or "$", gives def.
    if (pos >= text.size()) return def;
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0) return def;
        value = value * base + digit;
        // Tested after each digit, so value * base cannot overflow long long, however long the
        // text is.
        if (value > 0xFFFFFFFFLL) return def;
    }
    // The sign comes before the range tests: "$FFFFFFFF" gives -1, "-$80000000" is exactly the
    // minimum, and decimal "4294967295" gives def.
    if (negative) value = -value;
    // Hexadecimal text may give the full 32-bit pattern, as the run-time library allows.
    if (base == 16 && value > std::numeric_limits<int>::max() && value <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<unsigned int>(value));
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(value);
}
