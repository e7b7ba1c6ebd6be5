/*
 * Manages one autostart file whose path is worked out anew from the name and the config folder on
 * every call, so no handle stays open between calls. Write runs Open itself, then builds the text
 * and replaces the file whole. Exists and Delete need no Open before them.
 */
#include "AutoStartEntry.h"

#include "AtomicFile.h"
#include "DesktopEntryText.h"
#include "XdgDirs.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString AutoStartFolder() { return XdgConfigHome() + QStringLiteral("/autostart"); }

}  // namespace

AutoStartEntry::AutoStartEntry(QString name) : name_(std::move(name)) {}

bool AutoStartEntry::Open() {
    const QString folder = AutoStartFolder();
    // Creating a file in a folder takes both write and search permission on it.
    return MakePrivateFolders(folder) && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool AutoStartEntry::Exists() const {
    struct stat st {};
    return ::stat(QFile::encodeName(FilePath()).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AutoStartEntry::Write(const QString& programPath) {
    if (!Open()) return false;
    // The three-argument arg() fills all places in one pass, so a "%2" inside the name or path is
    // not taken for a placeholder.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Path=%3\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(DesktopStringValue(name_), DesktopExecValue(programPath),
                                  DesktopStringValue(QFileInfo(programPath).absolutePath()));
    return ReplaceFileAtomically(FilePath(), text.toUtf8(), 0644);
}

bool AutoStartEntry::Delete() {
    if (::unlink(QFile::encodeName(FilePath()).constData()) == 0) return true;
    // Both errors mean that nothing exists at the path.
    return errno == ENOENT || errno == ENOTDIR;
}

QString AutoStartEntry::FilePath() const { return AutoStartFolder() + QLatin1Char('/') + DesktopFileNameFor(name_); }
