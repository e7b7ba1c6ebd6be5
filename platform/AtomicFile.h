#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// Whole-file reads of small files and crash-safe replacement of a file, for
// Qt callers: ltk::ReadBoundedFile and ltk::ReplaceFile (base/SafeFile.h) do
// the work.

enum class FileReadStatus {
    Ok,
    Missing,     // nothing at the path (or a folder of the path is missing)
    TooLarge,    // a regular file larger than the bound asked for
    Unreadable,  // anything else: not a regular file, no permission, I/O error
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    QByteArray bytes;  // the whole file when status is Ok
};

FileReadResult ReadSmallFile(const QString& path, qint64 maxBytes);

// Replaces the user's own file at `path` with `bytes`: written to a
// temporary file beside it, flushed to the disk, renamed over it, then the
// folder flushed. It writes only into a folder and over a file of the user's
// own; a symbolic link there is written through only when it leads to a
// regular file of the user's own (for root: inside its home folder); any
// other place is refused and left as it is. An existing file keeps its
// permissions; a new one gets `newFileMode` less the umask. On failure the
// old file is untouched, no temporary file stays and `error` (when given)
// says why. Never creates a folder.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, mode_t newFileMode, QString* error = nullptr);

// Whether ReplaceFileAtomically could write `path` now, found without writing
// or waiting for the disk (a full disk shows only in the write); `error` as
// there.
bool CanReplaceFileAtomically(const QString& path, QString* error = nullptr);

// Removes the temporary files that replacements of `path` by writers no
// longer running (killed part-way) left beside it.
void RemoveStaleTemporaryFiles(const QString& path);
