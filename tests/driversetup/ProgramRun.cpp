/*
 * Starts a program with posix_spawnp, waits for it to end, and returns its exit status with what
 * it wrote. The child writes straight to two files, read back only once it has ended, so no pipe
 * can fill up and stall it. Argument and environment strings are copied first, because the spawn
 * call takes arrays of pointers into them.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "TempFolder.h"

extern char** environ;

namespace {

// Names are compared up to the first '='. With PATH=/bin inherited and PATH=/x given, the child
// gets only PATH=/x, not two entries for one name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string& o : overrides) overridden = overridden || o.substr(0, o.find('=')) == name;
        if (!overridden) merged.push_back(entry);
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The result points into `strings`, which must outlive it unchanged. The closing null marks the
// array's end for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& scratchFolder) {
    // Numbers the output files, so runs sharing a folder keep theirs apart: run0.out, then
    // run1.out.
    static std::atomic<int> runs{0};
    const std::string stem = scratchFolder + "/run" + std::to_string(runs++);
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";

    std::vector<std::string> arguments = argv;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> argPointers = Pointers(arguments);
    std::vector<char*> envPointers = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    ProgramResult result;
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argPointers[0], &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself; exitStatus stays -1.
    if (error != 0) {
        result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(error);
        return result;
    }
    int status = 0;
    // A signal arriving in this process can interrupt the wait, which is then repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}
