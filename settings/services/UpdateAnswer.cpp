/*
 * Reads a version number out of an update answer in two ways: by character position in one line,
 * or by section and key name. Both end in the same conversion, which gives a fixed fallback
 * instead of an error.
 */
#include "UpdateAnswer.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr qsizetype VersionColumn = 34;  // character 35, counted from 0
constexpr qsizetype VersionDigits = 8;

int32_t DecimalOrUnreadable(const QString& text) {
    bool ok = false;
    // A number too large for an int also fails here and gives the fallback.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : UnreadableRemoteVersion;
}

}  // namespace

int32_t VersionAtFixedPosition(const QString& memoLine) {
    if (memoLine.size() <= VersionColumn) return UnreadableRemoteVersion;
    return DecimalOrUnreadable(memoLine.mid(VersionColumn, VersionDigits));
}

std::optional<int32_t> VersionInfoOfAnswer(const QString& answer) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    bool inSection = false;
    for (const QString& rawLine : answer.split(lineBreak)) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a "]" the rest of the line is the name; with one, "[Ab]" has it at 3 and
            // takes 2 characters.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(u"CurrentUserSettings", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) continue;
        if (line.left(equals).trimmed().compare(u"VersionInfo", Qt::CaseInsensitive) != 0) continue;
        // The first matching line decides, even when its value is unreadable.
        return DecimalOrUnreadable(line.mid(equals + 1));
    }
    return std::nullopt;
}
