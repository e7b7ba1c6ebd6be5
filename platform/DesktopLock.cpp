#include "WindowSearch.h"

#include "XdgDirs.h"

#include <QCryptographicHash>
#include <QFile>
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

// The lock file of `title`: in the user's runtime folder, or in /tmp with
// the user's id in the name. The title is hashed, so any title gives a plain
// file name.
QByteArray LockPath(const QString& title) {
    const QByteArray key = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const QString runtime = XdgRuntimeDir();
    if (!runtime.isEmpty()) return QFile::encodeName(runtime) + "/ltk-desktop-" + key + ".lock";
    return "/tmp/ltk-desktop-" + QByteArray::number(::getuid()) + "-" + key + ".lock";
}

}  // namespace

std::unique_ptr<DesktopLock> TryAcquireDesktopLock(const QString& title) {
    const QByteArray path = LockPath(title);
    // O_NOFOLLOW and the owner test keep another user's file (say, planted
    // in /tmp) from standing in for ours. O_CLOEXEC keeps programs we start
    // from inheriting the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    const bool ours = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (!ours) {
        // Without a usable lock file the test cannot tell; starting beats
        // refusing forever.
        if (fd >= 0) ::close(fd);
        return std::make_unique<DesktopLock>();
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        if (heldElsewhere) return nullptr;
        return std::make_unique<DesktopLock>();
    }
    return std::make_unique<FileLock>(fd);
}
