/*
 * Gives Qt tests a folder with QString paths and can make it the home of the test process itself.
 * Write reports failure by throwing, Read by a marker text in its result.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "TempFolder.h"

// TempFolder for Qt tests: paths as QString, whole-file writes and reads.
class TestFolder {
public:
    QString Path() const { return QFile::decodeName(QByteArray::fromStdString(folder_.path())); }
    QString Path(const QString& relative) const { return Path() + QLatin1Char('/') + relative; }

    QString Write(const QString& relative, const QByteArray& bytes) const {
        const QString path = Path(relative);
        // Creates missing parents, so Write("a/b.txt", ...) works in an empty folder.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            throw std::runtime_error("cannot write test file");
        }
        return path;
    }
    QByteArray Read(const QString& relative) const {
        QFile file(Path(relative));
        // The marker keeps a missing file apart from an empty one and shows up in a failed
        // comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Names of the top level only; hidden and system entries are included so that stray ones are
    // noticed.
    QStringList Entries() const {
        return QDir(Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    TempFolder folder_;
};

// Points HOME and the XDG folders into `folder`, so that whatever Qt, GLib
// or fontconfig keep per user lands there.
inline void UseAsHome(const TestFolder& folder) {
    const char* subfolders[][2] = {{"HOME", "home"},
                                   {"XDG_CONFIG_HOME", "home/.config"},
                                   {"XDG_CACHE_HOME", "home/.cache"},
                                   {"XDG_DATA_HOME", "home/.local/share"},
                                   {"XDG_STATE_HOME", "home/.local/state"},
                                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, relative] : subfolders) {
        const QString path = folder.Path(QString::fromLatin1(relative));
        // Creates parents too, but only the listed folder gets mode 0700 below; home/.local keeps
        // what the umask gives.
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Changes the whole process and is not undone, so only code that reads the variables
        // afterwards sees the new folders.
        qputenv(variable, QFile::encodeName(path));
    }
}
