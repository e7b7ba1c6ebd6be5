/*
 * Runs the file helpers on real files in throwaway folders: replacing a file through a temporary
 * and a rename, the ownership rules of Places::UsersOwn, the removal of leftover temporaries, and
 * reading with a size limit. Where the order of system calls, a failure or the user matters, a
 * subclass of FileCalls is passed in; it records, fails or answers some calls and leaves the rest
 * to the real system. Cases that need files of another user run only as root, and HomeAt points
 * HOME at a test folder while the ownership rules are checked.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EndedProcess.h"
#include "SafeFile.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A fresh folder under the system's temporary one, deleted with all its contents when the object
// goes.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "ltk-base-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        // mkdtemp writes the real name over the X's in `pattern`, so the path is taken only after
        // the call.
        path_ = pattern;
    }
    ~Folder() {
        // With an error_code, remove_all reports a file system error instead of throwing, and an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Only joins the path and creates nothing; File("") gives the folder itself with a slash at
    // the end.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Sorted, because directory_iterator promises no order. Hidden files are listed too, so a
    // temporary left behind shows up here.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

// Replaces what the file held. The unnamed stream is closed at the end of the statement, so the
// text is in the file when this returns.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
// A file that is missing or cannot be opened reads as empty text; no error is raised.
std::string Read(const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// Records the calls a replacement makes, as "call what"; one call can be
// made to fail.
class RecordingCalls : public ltk::FileCalls {
public:
    std::vector<std::string> log;
    std::string failing;  // the call that fails with EIO

    // O_DIRECTORY marks the folder, and whatever else is opened counts as the temporary. The kind
    // is stored under the descriptor, because the later calls get only that number and need a name
    // for the log.
    int Open(const char* path, int flags, mode_t mode) override {
        const std::string kind = (flags & O_DIRECTORY) ? "folder" : "temp";
        const int fd = FileCalls::Open(path, flags, mode);
        // The system may give the folder the number the closed temporary had, so an older entry is
        // overwritten.
        if (fd >= 0) kinds_[fd] = kind;
        log.push_back("open " + kind);
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        if (Fails("write")) return -1;
        log.push_back("write " + kinds_[fd]);
        return FileCalls::Write(fd, data, size);
    }
    int Fsync(int fd) override {
        // The kind is part of the name here, so "fsync temp" can fail without the folder's flush
        // failing as well.
        if (Fails("fsync " + kinds_[fd])) return -1;
        log.push_back("fsync " + kinds_[fd]);
        return FileCalls::Fsync(fd);
    }
    int Close(int fd) override {
        log.push_back("close " + kinds_[fd]);
        return FileCalls::Close(fd);
    }
    int Rename(const char* from, const char* to) override {
        if (Fails("rename")) return -1;
        log.push_back("rename");
        return FileCalls::Rename(from, to);
    }
    int Unlink(const char* path) override {
        log.push_back("unlink");
        return FileCalls::Unlink(path);
    }

private:
    // True when `call` is the one to fail; the caller then returns -1 without reaching the system.
    // The log gets "rename fails" instead of "rename", so counting the plain name counts only the
    // calls that were passed on.
    bool Fails(const std::string& call) {
        if (call != failing) return false;
        log.push_back(call + " fails");
        // Set last, since push_back may allocate memory and change errno.
        errno = EIO;
        return true;
    }
    std::map<int, std::string> kinds_;
};

TEST(ReplaceFile, WritesFlushesRenamesThenFlushesTheFolder) {
    // After a power cut the file must hold the old or the new text: the data
    // reaches the disk before the rename, the rename before we return.
    Folder folder;
    const std::string path = folder.File("settings.ini");
    Write(path, "old\n");
    RecordingCalls calls;
    ASSERT_TRUE(ltk::ReplaceFile(path, "new\n", 0666, nullptr, calls));
    // The complete list is compared, so an added, dropped or moved call fails the test. The folder
    // is flushed after the rename because a rename changes the folder's entries, not the file's
    // data.
    EXPECT_THAT(calls.log, ElementsAre("open temp", "write temp", "fsync temp", "close temp", "rename", "open folder",
                                       "fsync folder", "close folder"));
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_THAT(folder.Names(), ElementsAre("settings.ini"));
}

TEST(ReplaceFile, RenameOnlyNeverWaitsForTheDiskYetStillRenamesAWholeFile) {
    Folder folder;
    const std::string path = folder.File("display.sim.state");
    Write(path, "old\n");
    RecordingCalls calls;
    ASSERT_TRUE(ltk::ReplaceFile(path, "new\n", 0666, nullptr, calls, ltk::Durability::RenameOnly));
    // The same steps without the two flushes and without opening the folder. A reader still finds
    // the old or the new text whole, but nothing here waits until the change is on the disk.
    EXPECT_THAT(calls.log, ElementsAre("open temp", "write temp", "close temp", "rename"));
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_THAT(folder.Names(), ElementsAre("display.sim.state"));
}

TEST(ReplaceFile, AFailedStepLeavesTheOldFileAndNoTemporary) {
    // The names must match what RecordingCalls passes to Fails, letter for letter. All three fail
    // before the new file takes the old one's place.
    for (const std::string failing : {"write", "fsync temp", "rename"}) {
        SCOPED_TRACE(failing);
        Folder folder;
        const std::string path = folder.File("settings.ini");
        Write(path, "old\n");
        RecordingCalls calls;
        calls.failing = failing;
        std::string error;
        EXPECT_FALSE(ltk::ReplaceFile(path, "new\n", 0666, &error, calls));
        EXPECT_THAT(error, ::testing::HasSubstr("cannot write " + path));
        EXPECT_EQ(Read(path), "old\n");
        EXPECT_THAT(folder.Names(), ElementsAre("settings.ini"));
        // The last call of all clears the temporary away, whichever step failed.
        EXPECT_EQ(calls.log.back(), "unlink");
        EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "rename"), 0);
    }
}

TEST(ReplaceFile, WritesThroughASymbolicLinkAndKeepsTheLink) {
    Folder folder;
    const std::string target = folder.File("real.ini");
    const std::string link = folder.File("link.ini");
    Write(target, "old\n");
    fs::create_symlink(target, link);
    // A rename onto the link's own path would turn link.ini into a regular file and leave real.ini
    // with the old text.
    ASSERT_TRUE(ltk::ReplaceFile(link, "new\n", 0666));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "new\n");
    EXPECT_THAT(folder.Names(), ElementsAre("link.ini", "real.ini"));
}

// Sets HOME for as long as it lives.
class HomeAt {
public:
    explicit HomeAt(const std::string& home) {
        // Copied into a string at once, since the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeAt() { ::setenv("HOME", old_.c_str(), 1); }

private:
    // Stays "/" when HOME was not set, so the destructor then sets HOME to that instead of
    // removing it.
    std::string old_ = "/";
};

TEST(ReplaceFile, OwnRegularFileFollowsOnlyLinksToTheWritersOwnFiles) {
    // A settings file linked to a file of the system (or of another user)
    // must not get the program's keys, least of all when root runs it.
    Folder home;
    Folder elsewhere;
    // Declared after the folders and so destroyed before them: HOME is restored before the folder
    // it points to is deleted.
    const HomeAt at(home.File(""));
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::string target;  // created as a file with "old\n" unless a folder or missing is meant
        enum { File, ForeignFile, FolderTarget, Missing } kind;
        bool followed;
    };
    const Case cases[] = {
        {"own file in the home folder", home.File("dotfiles.ini"), Case::File, true},
        // Root owns every system file: only its home folder counts as its own.
        {"own file outside the home folder", elsewhere.File("system.conf"), Case::File, !root},
        {"another user's file", home.File("theirs.ini"), Case::ForeignFile, false},
        {"a folder", home.File("folder"), Case::FolderTarget, false},
        {"nothing (dangling)", home.File("gone.ini"), Case::Missing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == Case::ForeignFile && !root) continue;  // only root can give a file away
        const std::string link = home.File("UserSettings.ini");
        // All cases use the same link name. remove takes away the link of the case before, not the
        // file it leads to, and does nothing in the first round.
        fs::remove(link);
        if (c.kind == Case::FolderTarget) fs::create_directory(c.target);
        if (c.kind == Case::File || c.kind == Case::ForeignFile) Write(c.target, "old\n");
        if (c.kind == Case::ForeignFile) {
            ASSERT_EQ(::chown(c.target.c_str(), 65534, 65534), 0);
        }
        // A link can be made to a target that does not exist, which is how the dangling case comes
        // about.
        fs::create_symlink(c.target, link);

        std::string error;
        EXPECT_EQ(ltk::ReplaceFile(link, "new\n", 0666, &error, ltk::SystemFileCalls(), ltk::Durability::Flushed,
                                   ltk::Places::UsersOwn),
                  c.followed)
            << error;
        EXPECT_TRUE(fs::is_symlink(link)) << "the link itself was replaced";
        if (c.kind == Case::File || c.kind == Case::ForeignFile) {
            EXPECT_EQ(Read(c.target), c.followed ? "new\n" : "old\n");
        }
        if (c.kind == Case::Missing) {
            // The refusal must also not create the file the link names.
            EXPECT_FALSE(fs::exists(c.target));
        }
        if (!c.followed) {
            EXPECT_THAT(error, ::testing::HasSubstr("link"));
        }
    }
    // Where any target is allowed, the link is followed wherever it leads.
    fs::remove(home.File("UserSettings.ini"));
    fs::create_symlink(elsewhere.File("system.conf"), home.File("UserSettings.ini"));
    ASSERT_TRUE(ltk::ReplaceFile(home.File("UserSettings.ini"), "any\n", 0666));
    EXPECT_EQ(Read(elsewhere.File("system.conf")), "any\n");
}

// The real calls, with the user the ownership rule checks against set.
class CallsAsUser : public ltk::FileCalls {
public:
    explicit CallsAsUser(uid_t user) : user_(user) {}
    // Only this answer changes. The process keeps its real rights, so under root a refusal comes
    // from the ownership rule and not from the system's own permission check.
    uid_t EffectiveUser() override { return user_; }

private:
    uid_t user_;
};

TEST(ReplaceFile, UsersOwnWritesOnlyIntoAFolderAndOverAFileOfTheUsersOwn) {
    // As sudoedit: neither a foreign folder (reached through a link or not)
    // nor a foreign file in the user's own folder gets the user's keys. Root
    // can give files away, so under root the rule runs for an ordinary user
    // through the seam; otherwise only the cases of the user's own files run.
    const bool root = ::geteuid() == 0;
    // Under root the test acts for user 65534 and makes the foreign files root's; otherwise both
    // ids are the current user's, and the refusal cases are skipped.
    const uid_t user = root ? 65534 : ::geteuid();
    const uid_t other = root ? 0 : user;
    Folder top;
    const HomeAt at(top.File(""));
    struct Case {
        const char* what;
        uid_t folderOwner;
        std::optional<uid_t> fileOwner;  // no file when empty
        bool folderThroughLink;
        const char* refusal;  // nullptr: written
    };
    const Case cases[] = {
        {"a new file in the user's folder", user, std::nullopt, false, nullptr},
        {"the user's file in the user's folder", user, user, false, nullptr},
        {"the user's folder through a link", user, user, true, nullptr},
        {"another user's file in the user's folder", user, other, false, "the file is not this user's own"},
        {"a file in another user's folder", other, user, false, "the folder it goes into is not this user's own"},
        {"another user's folder through a link", other, other, true, "the folder it goes into is not this user's own"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Skipped before `n` moves on, so only the cases that run use up a number.
        if (c.refusal && !root) continue;  // only root can make another user's files
        const std::string real = top.File("real" + std::to_string(n));
        const std::string place = top.File("place" + std::to_string(n++));
        fs::create_directory(real);
        ASSERT_EQ(::chown(real.c_str(), c.folderOwner, c.folderOwner), 0);
        // `place` is either a link to the folder or the folder itself under a new name, so the
        // rest of the loop uses one path for both.
        if (c.folderThroughLink)
            fs::create_directory_symlink(real, place);
        else
            fs::rename(real, place);
        const std::string file = place + "/UserSettings.ini";
        if (c.fileOwner) {
            Write(file, "old\n");
            ASSERT_EQ(::chown(file.c_str(), *c.fileOwner, *c.fileOwner), 0);
        }
        CallsAsUser calls(user);
        std::string canError;
        std::string error;
        // Asked before the file is touched, so its answer is a forecast: the replacement that
        // follows must end the same way and, when refused, with the same message.
        const bool can = ltk::CanReplaceFile(file, &canError, calls, ltk::Places::UsersOwn);
        const bool written =
            ltk::ReplaceFile(file, "new\n", 0666, &error, calls, ltk::Durability::Flushed, ltk::Places::UsersOwn);
        EXPECT_EQ(written, c.refusal == nullptr) << error;
        EXPECT_EQ(can, written) << canError;
        if (c.refusal) {
            EXPECT_EQ(error, "cannot write " + file + ": " + c.refusal);
            EXPECT_EQ(canError, error);
            // Read gives empty text for a missing file, so either way this shows that the refused
            // call wrote nothing.
            EXPECT_EQ(Read(file), c.fileOwner ? "old\n" : "");
        } else {
            EXPECT_EQ(Read(file), "new\n");
        }
    }
    // The same places are written wherever the writer is not asked to look.
    if (root) {
        // The fifth case, a file in another user's folder, which was refused above. Root skips no
        // case, so the number matches the place in the table; adding or moving cases before it
        // changes which folder this is.
        const std::string file = top.File("place4/UserSettings.ini");
        EXPECT_TRUE(ltk::ReplaceFile(file, "any\n", 0666));
    }
}

TEST(ReplaceFile, ForRootAFolderReachedThroughALinkMustLieInItsHomeFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "the rule of root";
    Folder home;
    Folder elsewhere;
    const HomeAt at(home.File(""));
    fs::create_directory(home.File("inside"));
    fs::create_directory_symlink(home.File("inside"), home.File("to-inside"));
    // Root made both folders, so ownership alone would let both through; what tells them apart is
    // whether the link leads to a place under HOME.
    fs::create_directory_symlink(elsewhere.File(""), home.File("to-elsewhere"));
    std::string error;
    EXPECT_TRUE(ltk::ReplaceFile(home.File("to-inside/UserSettings.ini"), "new\n", 0666, &error, ltk::SystemFileCalls(),
                                 ltk::Durability::Flushed, ltk::Places::UsersOwn))
        << error;
    EXPECT_FALSE(ltk::ReplaceFile(home.File("to-elsewhere/UserSettings.ini"), "new\n", 0666, &error,
                                  ltk::SystemFileCalls(), ltk::Durability::Flushed, ltk::Places::UsersOwn));
    EXPECT_THAT(error, ::testing::HasSubstr("the folder it goes into is not this user's own"));
    // Neither the file nor a temporary may have reached the folder behind the link.
    EXPECT_THAT(elsewhere.Names(), IsEmpty());
    // Without a link, root writes where it is told.
    EXPECT_TRUE(ltk::ReplaceFile(elsewhere.File("UserSettings.ini"), "new\n", 0666, &error, ltk::SystemFileCalls(),
                                 ltk::Durability::Flushed, ltk::Places::UsersOwn))
        << error;
}

TEST(CanReplaceFile, TellsAPlaceThatRefusesANewFileWithoutWritingAnything) {
    Folder folder;
    fs::create_directory(folder.File("sub"));
    std::string error;
    EXPECT_TRUE(ltk::CanReplaceFile(folder.File("new.ini"), &error)) << error;
    // A path that is itself a folder is refused, even though new files could be created inside
    // that folder.
    EXPECT_FALSE(ltk::CanReplaceFile(folder.File("sub"), &error));
    EXPECT_THAT(error, ::testing::HasSubstr("cannot write " + folder.File("sub")));
    EXPECT_FALSE(ltk::CanReplaceFile(folder.File("missing/new.ini"), &error));
    // For a missing parent the message names the folder, not the file.
    EXPECT_THAT(error, ::testing::HasSubstr("cannot create a file in " + folder.File("missing")));
    // The question that was answered with yes left no new.ini and no temporary behind either.
    EXPECT_THAT(folder.Names(), ElementsAre("sub"));
}

// A process id that ran and has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    // _exit and not exit, because the child is a copy of the test program and must not run its
    // exit handlers or write out its buffered output a second time.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait has collected the child, so the id names no process, not even a zombie, until the
    // system hands it out again.
    return child;
}

TEST(RemoveStaleTemporaries, RemovesOnlyTheLeftoversOfWritersThatNoLongerRun) {
    Folder folder;
    const std::string path = folder.File("UserSettings.ini");
    Write(path, "kept\n");
    // This child sleeps until it is killed below, so its id belongs to a running process while the
    // leftovers are removed.
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string dead = std::to_string(EndedProcess());
    const std::string self = std::to_string(::getpid());
    const std::string alive = std::to_string(running);
    // A temporary is named by a dot, the file's name, the writer's process id, two more numbers
    // and .tmp. The first two entries are the ones to be removed, and the expected list below
    // relies on that order. The last entry lacks only the leading dot, so it must stay.
    const std::vector<std::string> names = {
        ".UserSettings.ini." + dead + ".77.0.tmp",   // killed part-way: goes
        ".UserSettings.ini." + dead + ".77.12.tmp",  // another of that writer: goes
        ".UserSettings.ini." + self + ".5.3.tmp",    // this process's own
        ".UserSettings.ini." + alive + ".5.3.tmp",   // another writer still at work
        ".Other.ini." + dead + ".77.0.tmp",          // beside another file
        ".UserSettings.ini.notes.tmp",               // not of our naming
        ".UserSettings.ini." + dead + ".77.tmp",     // not of our naming either
        "UserSettings.ini." + dead + ".77.0.tmp",
    };
    for (const std::string& name : names) Write(folder.File(name), "half");

    // The result is the number of files removed.
    EXPECT_EQ(ltk::RemoveStaleTemporaries(path), 2);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);

    // Skips the two names that go; the rest must still be there, together with the settings file
    // itself.
    std::vector<std::string> expected(names.begin() + 2, names.end());
    expected.push_back("UserSettings.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_EQ(Read(path), "kept\n");
}

TEST(ReplaceFile, KeepsTheModeOfAnExistingFileAndGivesANewOneTheUmaskedMode) {
    Folder folder;
    const std::string kept = folder.File("kept");
    Write(kept, "old");
    fs::permissions(kept, fs::perms(0600));
    ASSERT_TRUE(ltk::ReplaceFile(kept, "new", 0666));
    // The 0666 passed in counts only for a new file; here the 0600 of the old one is carried over.
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask, fs::perms(0600));

    // A fixed umask makes the result independent of the environment: 022 takes the write bit from
    // group and others, so 0666 becomes 0644.
    const mode_t old = ::umask(022);
    const std::string fresh = folder.File("fresh");
    const bool written = ltk::ReplaceFile(fresh, "new", 0666);
    ::umask(old);
    // Checked only now that the umask is back, since a failing ASSERT_TRUE leaves the test at once
    // and would pass 022 on to later tests.
    ASSERT_TRUE(written);
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::mask, fs::perms(0644));
}

TEST(ReplaceFile, RefusesAFolderAndAMissingFolder) {
    Folder folder;
    fs::create_directory(folder.File("sub"));
    std::string error;
    EXPECT_FALSE(ltk::ReplaceFile(folder.File("sub"), "x", 0666, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ltk::ReplaceFile(folder.File("missing/file"), "x", 0666, &error));
    // The missing parent folder is not created on the way to failing.
    EXPECT_FALSE(fs::exists(folder.File("missing")));
}

TEST(ReadBoundedFile, TellsWhatItFound) {
    Folder folder;
    Write(folder.File("small"), "12345");
    fs::create_directory(folder.File("sub"));
    // Opening a pipe for reading normally blocks until a writer opens it, so a reader that did so
    // would hang this test.
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);

    // The limit itself is still allowed: five bytes pass with a limit of 5 and are too large for
    // 4.
    const ltk::FileReadResult small = ltk::ReadBoundedFile(folder.File("small"), 5);
    EXPECT_EQ(small.status, ltk::FileReadStatus::Ok);
    EXPECT_EQ(small.bytes, "12345");
    EXPECT_EQ(ltk::ReadBoundedFile(folder.File("small"), 4).status, ltk::FileReadStatus::TooLarge);
    EXPECT_EQ(ltk::ReadBoundedFile(folder.File("none"), 4).status, ltk::FileReadStatus::Missing);
    // A missing folder on the way counts the same as a missing file.
    EXPECT_EQ(ltk::ReadBoundedFile(folder.File("none/deeper"), 4).status, ltk::FileReadStatus::Missing);
    EXPECT_EQ(ltk::ReadBoundedFile(folder.File("sub"), 4).status, ltk::FileReadStatus::NotAFile);
    // A pipe nobody writes to is refused, not waited on.
    EXPECT_EQ(ltk::ReadBoundedFile(folder.File("pipe"), 4).status, ltk::FileReadStatus::NotAFile);
}

}  // namespace
