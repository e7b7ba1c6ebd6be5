#pragma once

#include <filesystem>
#include <string>

// A fresh folder of its own under the temporary directory ($TMPDIR, else
// /tmp), removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::filesystem::path Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }

private:
    std::string path_;
};

// The whole file; empty when it cannot be read.
std::string ReadText(const std::string& path);
// Replaces the file's contents; throws std::runtime_error when it cannot.
void WriteText(const std::string& path, const std::string& text);
