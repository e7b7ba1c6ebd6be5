#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// Date-times as text in a locale's short date and long time, the form the
// settings file stores. Qt's locale formats are adjusted so that the text
// always reads back as the moment written (to the second):
// - a two-digit year becomes four digits (otherwise 2026 would read as 1926);
// - the time-zone field is left out (the text is local time);
// - a day-period field Qt cannot parse becomes AM/PM, and a 12-hour clock
//   without any AM/PM marker becomes a 24-hour clock.
QString LocaleDateTimeFormat(const QLocale& locale);
QString LocaleDateFormat(const QLocale& locale);

QString FormatLocaleDateTime(const QDateTime& value, const QLocale& locale);
// Also accepts the date alone (midnight); nullopt for anything unreadable.
std::optional<QDateTime> ParseLocaleDateTime(const QString& text, const QLocale& locale);
