#pragma once

#include <QString>
#include <QStringList>

// Splits a command line at blanks (spaces and tabs); empty words dropped.
// No quoting: every other character belongs to its word as it stands.
QStringList CommandLineWords(const QString& commandLine);

// The executable file a program name stands for: a name holding '/' is
// taken as a path (relative to the current folder); a bare name is looked
// for in `programFolder` first, then in the absolute folders of `searchPath`
// (a PATH-style list; empty and relative entries are skipped, so the
// current folder is never searched by accident). Empty when none is found.
QString FindProgram(const QString& name, const QString& programFolder, const QString& searchPath);
