#pragma once

#include <QString>

// Text rules of the XDG Desktop Entry format.

// A value of type string: backslash, line feed, tab and carriage return
// written as the escapes \\ \n \t \r.
QString DesktopStringValue(const QString& text);

// One argument of an Exec line, before the string escaping above: quoted
// when it holds a reserved character, with ", `, $ and \ escaped inside the
// quotes, and every % written as %%, so it always stands for exactly `arg`.
QString DesktopExecArgument(const QString& arg);

// The value of an Exec key that starts `program` with no arguments.
QString DesktopExecValue(const QString& program);

// A file name for an entry called `name`: letters, digits, '-' and '_' kept,
// every other run of characters made one '-', ".desktop" appended.
QString DesktopFileNameFor(const QString& name);
