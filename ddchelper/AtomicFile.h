#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Whether a replaced file must also survive a crash of the machine.
enum class Durability {
    // Flushed to disk before and after the rename: files a person wrote.
    Flushed,
    // Only the rename: other processes still never see a half-written file,
    // and nothing waits for the disk. For what is rewritten on every message.
    RenameOnly,
};

// Replaces `path` with `contents` so that a reader sees either the old or the
// new file, never a half-written one: writes a file beside it, flushes it to
// disk (Durability::Flushed), renames it over the old one. An existing file
// keeps its permission bits. On failure the old file is untouched and `error`
// says why.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error,
                         Durability durability = Durability::Flushed);
