#pragma once

#include <QString>

// Makes a folder refuse new files and replacements for as long as the object
// lives: read-only permissions for an ordinary user; for root, whom
// permissions do not stop, the file system's immutable flag. Works() is
// false where neither holds (then the test skips).
class UnwritableFolder {
public:
    explicit UnwritableFolder(QString path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool Works() const { return works_; }
    void Release();

private:
    bool SetImmutable(bool on);

    QString path_;
    bool immutable_ = false;
    bool readOnly_ = false;
    bool works_ = false;
};
