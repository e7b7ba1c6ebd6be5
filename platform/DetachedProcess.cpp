/*
 * Starts a program through posix_spawn and hands its pid to a detached thread that collects the
 * exit status. The attributes object gives the child a clean signal state and its own session.
 * Success means that the spawn call succeeded; how the program ends is not passed on.
 */
#include "DetachedProcess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Reaps one child. waitpid on that one pid leaves every other child of the
// process (Qt's, for instance) to its own waiter; ECHILD, when SIGCHLD is
// ignored and the kernel reaps by itself, simply ends the wait.
void ReapInBackground(pid_t pid) {
    // The pid is captured by value because the thread outlives this call. Only an interrupted wait
    // is repeated.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

class SpawnAttributes {
public:
    // Ignored signals and the signal mask survive an exec, so without this the child would inherit
    // ours. The two sets take effect only through their flags; POSIX_SPAWN_SETSID adds the new
    // session. Any failing step leaves Ok() false.
    SpawnAttributes() {
        ok_ = ::posix_spawnattr_init(&attr_) == 0;
        if (!ok_) return;
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        ok_ = ::posix_spawnattr_setsigdefault(&attr_, &all) == 0 && ::posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
              ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID) ==
                  0;
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attr_); }
    bool Ok() const { return ok_; }
    const posix_spawnattr_t* Get() const { return &attr_; }

private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

}  // namespace

bool StartDetachedProcess(const QString& executable, const QString& programName, const QStringList& arguments) {
    const QByteArray path = QFile::encodeName(executable);
    // Owns the bytes that argv points into, so it must stay alive and unchanged until posix_spawn
    // returns.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(QFile::encodeName(programName));
    for (const QString& arg : arguments) storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    if (!attributes.Ok()) return false;
    pid_t pid = 0;
    // posix_spawn returns the error number itself, and it takes the path as given, without a PATH
    // search.
    if (::posix_spawn(&pid, path.constData(), nullptr, attributes.Get(), argv.data(), environ) != 0) return false;
    ReapInBackground(pid);
    return true;
}
