#pragma once

#include <sys/types.h>

#include <cstddef>

namespace ltk {

// The system calls a file replacement makes, behind one seam so that tests
// can watch their order or make one fail. Each behaves as its POSIX
// namesake: -1 with errno set on failure. The defaults are the real calls.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Fchown(int fd, uid_t owner, gid_t group);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
    // The user whose own folders and files a replacement may write into
    // (Places::UsersOwn); tests set another, so that the rule for a user who
    // is not root runs under root too.
    virtual uid_t EffectiveUser();
};

// The real calls.
FileCalls& SystemFileCalls();

}  // namespace ltk
