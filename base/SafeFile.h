#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "FileCalls.h"

namespace ltk {

enum class FileReadStatus {
    Ok,
    Missing,     // nothing at the path (or a folder of the path is missing)
    NotAFile,    // a folder, device or pipe: never read
    TooLarge,    // a regular file larger than the bound asked for
    Unreadable,  // no permission, I/O error
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    std::string bytes;  // the whole file when status is Ok
    int error = 0;      // errno behind Missing and Unreadable
};

// Reads the whole regular file at `path`, at most `maxBytes` of it (a file
// that grows past the bound while it is read counts as too large). Opening
// never blocks, so a pipe at the path is refused rather than waited on.
FileReadResult ReadBoundedFile(const std::string& path, size_t maxBytes);

// Whether a replaced file must also survive a power cut.
enum class Durability {
    Flushed,  // flushed to the disk before and after the rename
    // Only the rename: other processes still never see a half-written file,
    // and nothing waits for the disk. For scratch state rewritten on every
    // message (the simulated display's state file).
    RenameOnly,
};

// Where a replacement may land.
enum class Places {
    // Anywhere: a symbolic link at the path is followed wherever it leads
    // (the file it points at is replaced and the link stays); a dangling
    // link is replaced like a file, so nothing is created elsewhere.
    Anywhere,
    // Only into a folder and over a file that the writer's user owns, as
    // sudoedit writes: the folder the file lands in (after every link on the
    // way) must be the user's, and so must the file when there is one; a
    // link at the path must lead to a regular file of the user's. Root owns
    // the system's files, so for root a file reached through any link must
    // also lie inside its home folder ($HOME). Nothing is touched when the
    // place is refused. For the user's own files, which a link or a foreign
    // folder must not turn into someone else's.
    UsersOwn,
};

// Replaces the file at `path` with `bytes` so that a reader sees either the
// old or the new file, never a half-written one, also after a power cut
// (Durability::Flushed): written to a temporary file beside it, flushed to
// the disk, renamed over it, then the folder flushed. A symbolic link at
// `path` is followed as `places` allows: the file it points at is replaced
// and the link stays. An existing file keeps its permissions (and, for a
// privileged writer, its owner); a new one gets `newFileMode` less the umask.
// Never creates a folder. On failure the old file is untouched, no temporary
// file stays and `error` (when given) says why.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newFileMode, std::string* error = nullptr,
                 FileCalls& calls = SystemFileCalls(), Durability durability = Durability::Flushed,
                 Places places = Places::Anywhere);

// Whether ReplaceFile could put a file at `path` now, without writing
// anything: `places` allows the place, nothing but a regular file is there,
// and the folder takes new files. Only the write itself finds a full disk.
// On false `error` (when given) says why, in ReplaceFile's words.
bool CanReplaceFile(const std::string& path, std::string* error = nullptr, FileCalls& calls = SystemFileCalls(),
                    Places places = Places::Anywhere);

// Removes what replacements of `path` left beside it when their writer was
// killed part-way: the temporary files of ReplaceFile's naming (which holds
// the writer's process id) whose writer is no longer running. Those of
// running writers, this process included, stay. Returns how many went.
int RemoveStaleTemporaries(const std::string& path, FileCalls& calls = SystemFileCalls());

}  // namespace ltk
