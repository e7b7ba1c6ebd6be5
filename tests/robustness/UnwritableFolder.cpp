/*
 * Makes a folder refuse new files, by its inode flag for root or by its mode bits for other users,
 * then tries to create a file to see whether the change took effect. Two flags remember which
 * change was made, so releasing undoes just that one and a second release does nothing.
 */
#include "UnwritableFolder.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

UnwritableFolder::UnwritableFolder(QString path) : path_(std::move(path)) {
    if (::geteuid() == 0) {
        immutable_ = SetImmutable(true);
    } else {
        readOnly_ = ::chmod(QFile::encodeName(path_).constData(), 0555) == 0;
    }
    // Whatever was set, it counts only if a new file is really refused.
    const QByteArray probe = QFile::encodeName(path_ + "/.probe");
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    works_ = fd < 0;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
    }
}

UnwritableFolder::~UnwritableFolder() { Release(); }

void UnwritableFolder::Release() {
    if (immutable_) SetImmutable(false);
    if (readOnly_) ::chmod(QFile::encodeName(path_).constData(), 0755);
    immutable_ = readOnly_ = works_ = false;
}

bool UnwritableFolder::SetImmutable(bool on) {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // The current flags are read first and just the immutable bit is switched, so the folder's
    // other attributes survive both calls.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
