#pragma once

#include <cstdint>
#include <string>

// What tells a file's contents changed without reading it: inode, size and
// modification time. An atomic rewrite (new inode) is seen even when size and
// mtime happen to match.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path);
