/*
 * Derives one date-time format from a locale and uses it both to write and to read, so the two
 * directions agree. The locale's own format is split into pieces, single pieces are dropped or
 * replaced, and the rest is joined again; working on pieces keeps letters inside quoted text from
 * being taken for fields.
 */
#include "LocaleDateTime.h"

#include <QList>

namespace {

// A Qt date/time format split into fields (runs of one letter) and literal
// text (anything else, with quoted passages kept whole).
struct FormatPiece {
    QString text;
    bool field = false;
};

// Joining the pieces gives back the input exactly, quotes included. "d 'de' MMM" becomes "d", " ",
// "'de'", " ", "MMM", with only the first and last as fields.
QList<FormatPiece> SplitFormat(const QString& format) {
    QList<FormatPiece> pieces;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < format.size()) {
                if (format[j] == QLatin1Char('\'')) {
                    // A doubled quote inside a passage is a literal quote, not its end, so
                    // "'o''clock'" stays one piece.
                    if (j + 1 < format.size() && format[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Takes in the closing quote; a passage never closed runs to the end of the format.
            j = qMin(j + 1, format.size());
            pieces.append({format.mid(i, j - i), false});
            i = j;
        } else if (c.isLetter() && c.unicode() < 128) {
            // A run holds one repeated letter, so "AP" splits into the fields "A" and "P".
            qsizetype j = i;
            while (j < format.size() && format[j] == c) ++j;
            pieces.append({format.mid(i, j - i), true});
            i = j;
        } else {
            pieces.append({QString(c), false});
            ++i;
        }
    }
    return pieces;
}

QString JoinFormat(const QList<FormatPiece>& pieces) {
    QString out;
    for (const FormatPiece& p : pieces) out += p.text;
    return out;
}

bool IsFieldOf(const FormatPiece& p, char letter) { return p.field && p.text[0] == QLatin1Char(letter); }

bool IsBracketOrBlank(const FormatPiece& p) {
    static const QString kSkippable = QStringLiteral(" ()[]\u00A0\u202F");
    return !p.field && p.text.size() == 1 && kSkippable.contains(p.text[0]);
}

// With "h:mm:ss AP t" the zone and the blank before it go, leaving "h:mm:ss AP".
QString TimeFormat(const QLocale& locale) {
    QList<FormatPiece> pieces = SplitFormat(locale.timeFormat(QLocale::LongFormat));
    QList<FormatPiece> kept;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (IsFieldOf(pieces[i], 't')) {
            // Drop the zone together with the brackets and blanks around it.
            while (!kept.isEmpty() && IsBracketOrBlank(kept.last())) kept.removeLast();
            while (i + 1 < pieces.size() && IsBracketOrBlank(pieces[i + 1])) ++i;
            continue;
        }
        if (IsFieldOf(pieces[i], 'B')) {
            kept.append({QStringLiteral("AP"), true});
            continue;
        }
        kept.append(pieces[i]);
    }
    // Looked for only after the 'B' fields were replaced, since the "AP" put in their place counts
    // as a marker.
    bool marker = false;
    for (const FormatPiece& p : kept) marker = marker || IsFieldOf(p, 'A') || IsFieldOf(p, 'a');
    if (!marker) {
        for (FormatPiece& p : kept) {
            if (IsFieldOf(p, 'h')) p.text.fill(QLatin1Char('H'));
        }
    }
    return JoinFormat(kept).trimmed();
}

}  // namespace

QString LocaleDateFormat(const QLocale& locale) {
    QList<FormatPiece> pieces = SplitFormat(locale.dateFormat(QLocale::ShortFormat));
    for (FormatPiece& p : pieces) {
        // Whatever the run's length: "M/d/yy" becomes "M/d/yyyy".
        if (IsFieldOf(p, 'y')) p.text = QStringLiteral("yyyy");
    }
    return JoinFormat(pieces);
}

QString LocaleDateTimeFormat(const QLocale& locale) {
    return LocaleDateFormat(locale) + QLatin1Char(' ') + TimeFormat(locale);
}

QString FormatLocaleDateTime(const QDateTime& value, const QLocale& locale) {
    // The text names no zone, so the moment is turned into local time first.
    return locale.toString(value.toLocalTime(), LocaleDateTimeFormat(locale));
}

std::optional<QDateTime> ParseLocaleDateTime(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // The full form is tried first; a date alone fails it and is then read as midnight.
    QDateTime value = locale.toDateTime(trimmed, LocaleDateTimeFormat(locale));
    if (value.isValid()) return value;
    const QDate date = locale.toDate(trimmed, LocaleDateFormat(locale));
    if (date.isValid()) return QDateTime(date, QTime(0, 0));
    return std::nullopt;
}
