/*
 * Forwards each virtual call straight to the system call behind it, adding no retry or error text,
 * so errno reaches the caller as the system set it.
 */
#include "FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace ltk {

int FileCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int FileCalls::Fsync(int fd) { return ::fsync(fd); }
int FileCalls::Close(int fd) { return ::close(fd); }
int FileCalls::Rename(const char* from, const char* to) { return std::rename(from, to); }
int FileCalls::Unlink(const char* path) { return ::unlink(path); }
uid_t FileCalls::EffectiveUser() { return ::geteuid(); }

FileCalls& SystemFileCalls() {
    // Built on the first call and shared by every caller; it holds no data of its own.
    static FileCalls calls;
    return calls;
}

}  // namespace ltk
