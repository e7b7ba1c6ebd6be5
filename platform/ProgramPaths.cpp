#include "ProgramPaths.h"

#include "AtomicFile.h"
#include "XdgDirs.h"

#include <QFile>
#include <climits>
#include <unistd.h>

namespace {
// user-dirs.dirs is a handful of lines; anything far larger is not one.
constexpr qint64 kMaxUserDirsBytes = 1024 * 1024;
}  // namespace

QString ProgramFilePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return {};
    QString path = QFile::decodeName(QByteArray(buffer, n));
    // After the file was replaced (an upgrade) the kernel appends this mark;
    // the path that starts the program is the one without it.
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted) && !QFile::exists(path)) path.chop(deleted.size());
    return path;
}

QString ProgramFolder() {
    const QString path = ProgramFilePath();
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PublicShareDirectory() {
    const QString home = HomeDirectory();
    const FileReadResult file = ReadSmallFile(XdgConfigHome() + QStringLiteral("/user-dirs.dirs"), kMaxUserDirsBytes);
    QString folder;
    if (file.status == FileReadStatus::Ok) folder = UserDirFromText(file.bytes, "XDG_PUBLICSHARE_DIR", home);
    if (!folder.isEmpty()) return folder;
    QString fallback = home + QStringLiteral("/Public");
    return fallback.startsWith(QLatin1String("//")) ? fallback.mid(1) : fallback;
}
