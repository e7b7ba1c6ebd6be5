/*
 * Splits command lines into words and resolves a program name to an executable regular file.
 * FindProgram builds one candidate path per folder and takes the first that IsExecutableFile
 * accepts, so the order of folders decides between programs of the same name.
 */
#include "ProgramSearch.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsExecutableFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // A folder that may be entered passes X_OK as well, so the regular-file test is what keeps it
    // out.
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0;
}

QString InFolder(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

QStringList CommandLineWords(const QString& commandLine) {
    QStringList words;
    QString word;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (!word.isEmpty()) words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to end it.
    if (!word.isEmpty()) words.append(word);
    return words;
}

QString FindProgram(const QString& name, const QString& programFolder, const QString& searchPath) {
    if (name.isEmpty()) return {};
    if (name.contains(QLatin1Char('/'))) return IsExecutableFile(name) ? name : QString();
    if (!programFolder.isEmpty() && IsExecutableFile(InFolder(programFolder, name))) {
        return InFolder(programFolder, name);
    }
    for (const QString& folder : searchPath.split(QLatin1Char(':'))) {
        // Of "/usr/bin::bin" only "/usr/bin" is tried.
        if (!folder.startsWith(QLatin1Char('/'))) continue;
        const QString candidate = InFolder(folder, name);
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}
