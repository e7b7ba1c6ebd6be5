#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

// A fresh folder for one test, removed with everything in it afterwards.
class TestFolder {
public:
    TestFolder() : dir_(QDir::tempPath() + QStringLiteral("/ltk-platform-XXXXXX")) {
        if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    }
    QString Path() const { return dir_.path(); }
    QString Path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    QString Write(const QString& relative, const QByteArray& bytes) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            throw std::runtime_error("cannot write test file");
        }
        return path;
    }
    QByteArray Read(const QString& relative) const {
        QFile file(Path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QStringList Entries() const {
        return QDir(Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir dir_;
};

// Points HOME and the XDG folders into `folder`, so that whatever Qt, GLib
// or fontconfig keep per user lands there.
inline void UseAsHome(const TestFolder& folder) {
    const char* subfolders[][2] = {{"HOME", "home"}, {"XDG_CONFIG_HOME", "home/.config"},
                                   {"XDG_CACHE_HOME", "home/.cache"}, {"XDG_DATA_HOME", "home/.local/share"},
                                   {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, relative] : subfolders) {
        const QString path = folder.Path(QString::fromLatin1(relative));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(path));
    }
}

// For events of other processes, which a test cannot step by a fake clock:
// polls `done` until it holds or `limit` has passed.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
