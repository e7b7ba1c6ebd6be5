/*
 * Runs the ltkctl binary as a child process with a changed environment, waits for it to end and
 * returns its exit status and both output streams. The streams go to two unnamed files that are
 * read after the child has ended.
 */
#include "LtkctlRunner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace {

// An unnamed file for one output stream: nothing to clean up, and no pipe
// that could fill while the other stream is being read.
int UnnamedFile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ltkctl-output-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

// The child writes through a copy of this descriptor that shares its offset, so reading must first
// go back to the start. Closing it here also frees the unnamed file.
std::string ReadFromStart(int fd) {
    std::string text;
    if (fd < 0) return text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Inherited entries with a changed name are dropped, so an old value does not stand beside
        // the new one; a change without a value just removes the name.
        if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value) env.push_back(name + "=" + *value);
    }
    return env;
}

}  // namespace

LtkctlRun RunLtkctl(const std::vector<std::string>& words, const EnvironmentChanges& environment) {
    const std::string program = std::string(LTK_BIN_DIR) + "/ltkctl";
    std::vector<std::string> args{program};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // These pointers reach into args, which must stay unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    LtkctlRun run;
    const int out = UnnamedFile();
    const int err = UnnamedFile();
    if (out < 0 || err < 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        // A child ended by a signal leaves the status as LtkctlRun starts it.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFromStart(out);
    run.err = ReadFromStart(err);
    return run;
}
