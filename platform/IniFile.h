#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

// Raised by every write that cannot reach the disk; what() is
// "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString& path);
};

// A private-profile style INI file, UTF-8. Section and key names match
// without regard to case. Every read sees the file as it is on disk now; a
// missing file, section or key gives the caller's default and creates
// nothing. Every write reaches the disk at once and replaces the file
// atomically, keeping every other line, comment and section untouched. A
// write creates the file but never its folder.
class IniFile {
public:
    explicit IniFile(QString path);
    const QString& FileName() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Decimal, or hexadecimal after "0x" (any case); other text gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    // Written "1"/"0"; any whole number other than 0 reads as true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    void WriteBool(const QString& section, const QString& key, bool value);
    // The user's locale short date + long time; unreadable text counts as missing.
    std::optional<QDateTime> ReadDateTime(const QString& section, const QString& key) const;
    QDateTime ReadDateTime(const QString& section, const QString& key, const QDateTime& def) const;
    void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);

    static constexpr int MaxValueLength = 2047;

private:
    QString path_;
};
