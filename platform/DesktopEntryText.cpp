/*
 * Turns free text into the parts of a desktop entry. An Exec value goes through two layers, first
 * argument quoting and then string escaping, because a reader undoes them in the opposite order.
 * File names take a separate way that drops characters instead of escaping them.
 */
#include "DesktopEntryText.h"

QString DesktopStringValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DesktopExecArgument(const QString& arg) {
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs the quotes, or it would vanish from the command line.
    bool quote = arg.isEmpty();
    for (const QChar c : arg) quote = quote || kReserved.contains(c);
    QString out;
    if (quote) out += QLatin1Char('"');
    for (const QChar c : arg) {
        // Doubled with or without quotes; a % by itself does not cause quoting.
        if (c == QLatin1Char('%')) {
            out += QLatin1String("%%");
            continue;
        }
        if (quote &&
            (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    if (quote) out += QLatin1Char('"');
    return out;
}

// The path /opt/a$b is quoted to "/opt/a\$b", and the string layer then doubles the backslash:
// "/opt/a\\$b".
QString DesktopExecValue(const QString& program) { return DesktopStringValue(DesktopExecArgument(program)); }

QString DesktopFileNameFor(const QString& name) {
    QString slug;
    bool pendingDash = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool kept =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!kept) {
            // The dash is only noted here and written before the next kept character, so runs at
            // either end leave none: " a (b) " gives a-b.desktop.
            pendingDash = !slug.isEmpty();
            continue;
        }
        if (pendingDash) slug += QLatin1Char('-');
        pendingDash = false;
        slug += c;
    }
    if (slug.isEmpty()) slug = QStringLiteral("autostart");
    return slug + QStringLiteral(".desktop");
}
