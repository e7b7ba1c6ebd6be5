#include "AtomicFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    bool Close() {
        if (fd_ < 0) return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Writing through a symbolic link must update the file it points at, not
// replace the link with a regular file.
QByteArray ResolveTarget(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.constData(), resolved) == nullptr) return path;
    return QByteArray(resolved);
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

// A fresh file beside the target; created with `mode` so that the kernel
// applies the umask.
int CreateTemporaryFile(const QByteArray& folder, const QByteArray& base, mode_t mode,
                        QByteArray* tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint64 tag = QRandomGenerator::system()->generate64();
        *tempPath = folder + "/." + base + "." + QByteArray::number(tag, 36) + ".tmp";
        const int fd = ::open(tempPath->constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems cannot sync a folder; the rename is done either way.
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

FileReadResult ReadSmallFile(const QString& path, qint64 maxBytes) {
    FileReadResult result;
    const QByteArray native = QFile::encodeName(path);
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) {
        result.status = (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing
                                                              : FileReadStatus::Unreadable;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.status = FileReadStatus::Unreadable;
        return result;
    }
    if (st.st_size > maxBytes) {
        result.status = FileReadStatus::TooLarge;
        return result;
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = FileReadStatus::Unreadable;
            return result;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
        // The file may grow while it is read.
        if (bytes.size() > maxBytes) {
            result.status = FileReadStatus::TooLarge;
            return result;
        }
    }
    result.status = FileReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, mode_t newFileMode) {
    const QByteArray target = ResolveTarget(QFile::encodeName(path));
    const QByteArray folder = FolderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    if (base.isEmpty()) return false;

    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return false;

    QByteArray temp;
    FileDescriptor fd(CreateTemporaryFile(folder, base, newFileMode & 0777, &temp));
    if (!fd.Valid()) return false;

    bool ok = WriteAll(fd.Get(), bytes.constData(), bytes.size());
    if (ok && existed) ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
    if (ok && existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Only a privileged writer can keep a foreign owner; anyone else
        // keeps their own, as a plain rewrite would.
        (void)::fchown(fd.Get(), old.st_uid, old.st_gid);
    }
    ok = ok && ::fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    SyncFolder(folder);
    return true;
}
