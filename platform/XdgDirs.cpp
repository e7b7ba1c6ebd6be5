/*
 * Finds the user's base folders, creates private ones and reads user-dirs.dirs text. The config
 * and state folders come from their variables or are built on HomeDirectory(), while the runtime
 * folder has no fallback. UserDirFromText hands each line to ParseLine, which returns an empty
 * string for a line it cannot use.
 */
#include "XdgDirs.h"

#include <QFile>
#include <QList>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString AbsoluteEnvPath(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return value.startsWith(QLatin1Char('/')) ? value : QString();
}

QString WithoutTrailingSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

bool IsFolder(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const QByteArray& path) {
    // Ends the recursion at the deepest folder that exists; an empty path is a failure.
    if (path.isEmpty() || IsFolder(path)) return !path.isEmpty();
    const qsizetype slash = path.lastIndexOf('/');
    // Parents come first: "/a/b/c" asks for "/a/b", which asks for "/a". A slash at 0 leaves only
    // the root, and -1 means a relative name without a parent.
    if (slash > 0 && !MakeFolders(path.left(slash))) return false;
    if (::mkdir(path.constData(), 0700) == 0) return true;
    // Another process may have made it in the meantime.
    return errno == EEXIST && IsFolder(path);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line of user-dirs.dirs; empty when it is not an assignment of
// `variable` to a usable folder.
QString ParseLine(QByteArrayView line, QByteArrayView variable, const QString& home) {
    qsizetype i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (!line.sliced(i).startsWith(variable)) return {};
    i += variable.size();
    while (i < line.size() && IsBlank(line[i])) ++i;
    // Demanding "=" here also rejects a longer name that merely begins with `variable`, such as
    // XDG_PUBLICSHARE_DIR2.
    if (i >= line.size() || line[i] != '=') return {};
    ++i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '"') return {};
    ++i;

    QByteArray value;
    bool closed = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        // The escaped character is taken as it stands, so \" does not end the value.
        if (c == '\\' && i + 1 < line.size()) {
            value.append(line[++i]);
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value.append(c);
        }
    }
    if (!closed) return {};

    QString folder;
    // With home "/home/u", "$HOME/Public" gives "/home/u/Public"; "$HOMEX/Public" is refused, as
    // neither the end nor "/" follows the fifth character.
    if (value.startsWith("$HOME") && (value.size() == 5 || value[5] == '/')) {
        folder = home + QString::fromUtf8(value.mid(5));
    } else if (value.startsWith('/')) {
        folder = QString::fromUtf8(value);
    } else {
        return {};
    }
    folder = WithoutTrailingSlash(folder);
    // The root itself does not count as a usable folder.
    return folder == QLatin1String("/") ? QString() : folder;
}

}  // namespace

QString HomeDirectory() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty()) return WithoutTrailingSlash(home);
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it knows no limit, hence the fixed size. The buffer holds the text
    // that found->pw_dir points to, so it must outlive the decoding below.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return WithoutTrailingSlash(QFile::decodeName(found->pw_dir));
    }
    return QStringLiteral("/");
}

QString XdgConfigHome() {
    const QString configured = AbsoluteEnvPath("XDG_CONFIG_HOME");
    return configured.isEmpty() ? HomeDirectory() + QStringLiteral("/.config") : configured;
}

QString XdgStateHome() {
    const QString configured = AbsoluteEnvPath("XDG_STATE_HOME");
    return configured.isEmpty() ? HomeDirectory() + QStringLiteral("/.local/state") : configured;
}

QString XdgRuntimeDir() { return AbsoluteEnvPath("XDG_RUNTIME_DIR"); }

bool MakePrivateFolders(const QString& folder) {
    QByteArray path = QFile::encodeName(folder);
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return MakeFolders(path);
}

QString UserDirFromText(const QByteArray& text, QByteArrayView variable, const QString& home) {
    QString result;
    for (const QByteArray& line : text.split('\n')) {
        const QString folder = ParseLine(line, variable, home);
        // A later usable line replaces an earlier one, but an unusable line leaves the result
        // alone.
        if (!folder.isEmpty()) result = folder;
    }
    return result;
}
