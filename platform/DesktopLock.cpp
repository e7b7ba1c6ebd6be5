#include "WindowSearch.h"

#include "XdgDirs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileLock final : public DesktopLock {
public:
    explicit FileLock(int fd) : fd_(fd) {}
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() override {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    }

private:
    int fd_;
};

// The lock files of `title`, in the order tried: in the user's runtime
// folder, then in /tmp with the user's id in the name. The title is hashed,
// so any title gives a plain file name.
QList<QByteArray> LockPaths(const QString& title) {
    const QByteArray key = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    QList<QByteArray> paths;
    const QString runtime = XdgRuntimeDir();
    if (!runtime.isEmpty()) paths.append(QFile::encodeName(runtime) + "/ltk-desktop-" + key + ".lock");
    paths.append("/tmp/ltk-desktop-" + QByteArray::number(::getuid()) + "-" + key + ".lock");
    return paths;
}

// O_NOFOLLOW and the owner test keep another user's file (say, one planted
// in /tmp) from standing in for ours. O_CLOEXEC keeps programs we start from
// inheriting the lock.
int OpenOwnLockFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

std::unique_ptr<DesktopLock> TryAcquireDesktopLock(const QString& title) {
    for (const QByteArray& path : LockPaths(title)) {
        const int fd = OpenOwnLockFile(path);
        if (fd < 0) continue;
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) return std::make_unique<FileLock>(fd);
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        if (heldElsewhere) return nullptr;
    }
    // Without any usable lock file the test cannot tell; starting beats
    // refusing forever.
    return std::make_unique<DesktopLock>();
}
