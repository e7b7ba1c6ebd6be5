#include "RegistrationProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace driversetup {

namespace {

// posix_spawn's file actions, released however the start ends.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

}  // namespace

std::optional<std::string> RegistrationProcess::Start(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return "no loader-cache program to start";
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& a : argv) arguments.push_back(const_cast<char*>(a.c_str()));
    arguments.push_back(nullptr);

    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, arguments.front(), actions.get(), nullptr, arguments.data(), environ);
    if (error != 0) return "cannot start " + argv.front() + ": " + std::strerror(error);
    pid_ = pid;
    program_ = argv.front();
    return std::nullopt;
}

std::optional<std::string> RegistrationProcess::Await() {
    if (pid_ < 0) return std::nullopt;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, 0);
    } while (result < 0 && errno == EINTR);
    pid_ = -1;
    if (result < 0) return "cannot wait for " + program_ + ": " + std::strerror(errno);
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return std::nullopt;
        return program_ + " ended with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) return program_ + " was ended by signal " + std::to_string(WTERMSIG(status));
    return program_ + " ended abnormally";
}

}  // namespace driversetup
