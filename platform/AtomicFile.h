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

// Replaces the file at `path` (or the file a symbolic link there points at)
// with `bytes`: written to a temporary file beside it, flushed to the disk,
// renamed over it, then the folder flushed. An existing file keeps its
// permissions; a new one gets `newFileMode` less the umask. On failure the
// old file is untouched and no temporary file stays. Never creates a folder.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, mode_t newFileMode);
