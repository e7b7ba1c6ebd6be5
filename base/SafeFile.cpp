#include "SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "Numbers.h"

namespace ltk {

namespace {

// Closes a descriptor when it leaves scope, through the calls it came from.
class Descriptor {
public:
    Descriptor(FileCalls& calls, int fd) : calls_(calls), fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now; false when the close reports a write that did not land.
    bool Close() {
        if (fd_ < 0) return true;
        const int rc = calls_.Close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    FileCalls& calls_;
    int fd_;
};

bool WriteAll(FileCalls& calls, int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = calls.Write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a symbolic link at `path` leads to; `path` itself otherwise.
std::string ResolveLink(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    // A dangling link is replaced like a file: nothing is created elsewhere.
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// `path` made absolute and without "." and ".." steps, links left as they are.
std::string Lexical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

bool InsideHome(const std::string& file) {
    const char* home = std::getenv("HOME");
    char resolvedHome[PATH_MAX];
    if (home == nullptr || ::realpath(home, resolvedHome) == nullptr) return false;
    const std::string inside = std::string(resolvedHome) + (std::strcmp(resolvedHome, "/") == 0 ? "" : "/");
    return inside != "/" && file.compare(0, inside.size(), inside) == 0;
}

// Where a replacement of `path` lands (the file a symbolic link there leads
// to, or `path` itself) and, when `places` does not allow it, why.
struct Place {
    std::string target;
    std::string refusal;
};

Place FindPlace(const std::string& path, Places places, FileCalls& calls) {
    Place place{ResolveLink(path), {}};
    if (places == Places::Anywhere) return place;
    const uid_t user = calls.EffectiveUser();
    const bool link = IsLink(path);
    const char* const notOwnLink = "it is a link that does not lead to a file of this user's own";
    const char* const notOwnFolder = "the folder it goes into is not this user's own";
    struct stat file {};
    if (link) {
        // A dangling link resolves to itself, and stat() finds nothing there.
        if (::stat(place.target.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != user) {
            place.refusal = notOwnLink;
            return place;
        }
    }
    char realFolder[PATH_MAX];
    // A missing folder is told by the write, which never creates one.
    if (::realpath(FolderOf(place.target).c_str(), realFolder) == nullptr) return place;
    struct stat folder {};
    if (::stat(realFolder, &folder) != 0 || folder.st_uid != user) {
        place.refusal = notOwnFolder;
        return place;
    }
    if (!link && ::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid != user) {
        place.refusal = "the file is not this user's own";
        return place;
    }
    if (user == 0) {
        const std::string real = Joined(realFolder, place.target.substr(place.target.rfind('/') + 1));
        if (real != Lexical(path) && !InsideHome(real)) place.refusal = link ? notOwnLink : notOwnFolder;
    }
    return place;
}

// Temporary files are named "." + the file's name + "." + the writer's
// process id + "." + a random seed + "." + a sequence number + ".tmp", so that
// one left by a killed writer can be told from one being written.
constexpr char kTemporarySuffix[] = ".tmp";

std::string TemporaryPrefix(const std::string& base) { return "." + base + "."; }

std::string Tag() {
    static std::atomic<unsigned> sequence{0};
    static const unsigned long seed = std::random_device{}();
    return std::to_string(::getpid()) + "." + std::to_string(seed) + "." + std::to_string(sequence++);
}

// The writer's process id in a temporary file's name; 0 for any other name.
pid_t WriterOfTemporary(const std::string& name, const std::string& base) {
    const std::string prefix = TemporaryPrefix(base);
    const size_t suffixLength = sizeof kTemporarySuffix - 1;
    if (name.size() <= prefix.size() + suffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffixLength, suffixLength, kTemporarySuffix) != 0)
        return 0;
    const std::string tag = name.substr(prefix.size(), name.size() - prefix.size() - suffixLength);
    // Three dot-separated whole numbers: the writer, its seed, its sequence.
    const std::string_view parts(tag);
    const size_t first = parts.find('.');
    const size_t second = first == parts.npos ? parts.npos : parts.find('.', first + 1);
    if (second == parts.npos) return 0;
    const std::optional<pid_t> pid = WholeNumber<pid_t>(parts.substr(0, first));
    if (!pid || !WholeNumber<unsigned long>(parts.substr(first + 1, second - first - 1)) ||
        !WholeNumber<unsigned long>(parts.substr(second + 1)))
        return 0;
    return std::max<pid_t>(*pid, 0);
}

bool ProcessRuns(pid_t pid) {
    if (pid == ::getpid()) return true;
    // EPERM: it runs, as another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// A fresh file beside the target, created with `mode` so that the kernel
// applies the umask.
int CreateTemporary(FileCalls& calls, const std::string& folder, const std::string& base, mode_t mode,
                    std::string* temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = folder + "/" + TemporaryPrefix(base) + Tag() + kTemporarySuffix;
        const int fd = calls.Open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Makes the rename itself durable. Some file systems cannot flush a folder;
// the file is in place either way, so this is not reported.
void SyncFolder(FileCalls& calls, const std::string& folder) {
    Descriptor fd(calls, calls.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (fd.Valid()) (void)calls.Fsync(fd.Get());
}

bool Fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

}  // namespace

FileReadResult ReadBoundedFile(const std::string& path, size_t maxBytes) {
    FileReadResult result;
    const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (raw < 0) {
        result.error = errno;
        result.status = (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing : FileReadStatus::Unreadable;
        return result;
    }
    Descriptor fd(SystemFileCalls(), raw);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        result.error = errno;
        result.status = FileReadStatus::Unreadable;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = FileReadStatus::NotAFile;
        return result;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        result.status = FileReadStatus::TooLarge;
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            result.status = FileReadStatus::Unreadable;
            return result;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > maxBytes) {
            result.status = FileReadStatus::TooLarge;
            return result;
        }
    }
    result.status = FileReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newFileMode, std::string* error,
                 FileCalls& calls, Durability durability, Places places) {
    const bool flush = durability == Durability::Flushed;
    const Place place = FindPlace(path, places, calls);
    if (!place.refusal.empty()) {
        if (error) *error = "cannot write " + path + ": " + place.refusal;
        return false;
    }
    const std::string& target = place.target;
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    if (base.empty()) return Fail(error, "cannot write " + path, EISDIR);

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return Fail(error, "cannot write " + path, EISDIR);

    std::string temp;
    Descriptor fd(calls, CreateTemporary(calls, folder, base, newFileMode & 0777, &temp));
    if (!fd.Valid()) return Fail(error, "cannot create a file in " + folder, errno);

    bool ok = WriteAll(calls, fd.Get(), bytes);
    int err = errno;
    if (ok && existed && calls.Fchmod(fd.Get(), old.st_mode & 07777) != 0) {
        ok = false;
        err = errno;
    }
    if (ok && existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Only a privileged writer can keep a foreign owner; anyone else
        // keeps their own, as a plain rewrite would.
        (void)calls.Fchown(fd.Get(), old.st_uid, old.st_gid);
    }
    if (ok && flush && calls.Fsync(fd.Get()) != 0) {
        ok = false;
        err = errno;
    }
    if (!fd.Close() && ok) {
        ok = false;
        err = errno;
    }
    if (ok && calls.Rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        calls.Unlink(temp.c_str());
        return Fail(error, "cannot write " + path, err);
    }
    if (flush) SyncFolder(calls, folder);
    return true;
}

bool CanReplaceFile(const std::string& path, std::string* error, FileCalls& calls, Places places) {
    const Place place = FindPlace(path, places, calls);
    if (!place.refusal.empty()) {
        if (error) *error = "cannot write " + path + ": " + place.refusal;
        return false;
    }
    const std::string folder = FolderOf(place.target);
    struct stat there {};
    if (place.target.empty() || place.target.back() == '/' ||
        (::stat(place.target.c_str(), &there) == 0 && !S_ISREG(there.st_mode)))
        return Fail(error, "cannot write " + path, EISDIR);
    // As the creation of the temporary file would be judged: a read-only or
    // immutable folder, a read-only file system, a missing folder.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Fail(error, "cannot create a file in " + folder, errno);
    return true;
}

int RemoveStaleTemporaries(const std::string& path, FileCalls& calls) {
    const std::string target = ResolveLink(path);
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    if (base.empty()) return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t writer = WriterOfTemporary(name, base);
        if (writer > 0 && !ProcessRuns(writer)) stale.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& file : stale)
        if (calls.Unlink(file.c_str()) == 0) ++removed;
    return removed;
}

}  // namespace ltk
