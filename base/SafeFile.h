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

// Which files a symbolic link at the path of a replacement may lead to.
enum class LinkTargets {
    // Any: the file it points at is replaced and the link stays; a dangling
    // link is replaced like a file, so nothing is created elsewhere.
    Any,
    // Only a regular file owned by the writer's user; for root, who owns the
    // system's files, one inside its home folder ($HOME) as well. Any other
    // link is refused, and neither it nor what it points at is touched. For
    // the user's own files, which a link must not turn into a system file.
    OwnRegularFile,
};

// Replaces the file at `path` with `bytes` so that a reader sees either the
// old or the new file, never a half-written one, also after a power cut
// (Durability::Flushed): written to a temporary file beside it, flushed to
// the disk, renamed over it, then the folder flushed. A symbolic link at
// `path` is followed as `links` allows: the file it points at is replaced and
// the link stays. An existing file keeps its permissions (and, for a
// privileged writer, its owner); a new one gets `newFileMode` less the umask.
// Never creates a folder. On failure the old file is untouched, no temporary
// file stays and `error` (when given) says why.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newFileMode, std::string* error = nullptr,
                 FileCalls& calls = SystemFileCalls(), Durability durability = Durability::Flushed,
                 LinkTargets links = LinkTargets::Any);

// Removes what replacements of `path` left beside it when their writer was
// killed part-way: the temporary files of ReplaceFile's naming (which holds
// the writer's process id) whose writer is no longer running. Those of
// running writers, this process included, stay. Returns how many went.
int RemoveStaleTemporaries(const std::string& path, FileCalls& calls = SystemFileCalls());

}  // namespace ltk
