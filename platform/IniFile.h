#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

// Raised by every write that cannot reach the disk; what() is
// "Unable to write to <path>", Reason() says why in the system's words.
class IniWriteError : public std::runtime_error {
public:
    IniWriteError(const QString& path, QString reason);
    const QString& Reason() const { return reason_; }
    // what() followed by the reason: the text a user is shown.
    QString Description() const;

private:
    QString reason_;
};

// One value of an INI file.
struct IniValue {
    QString section;
    QString key;
    QString value;
};

// A private-profile style INI file, UTF-8. Section and key names match
// without regard to case. Every read sees the file as it is on disk now; a
// missing file, section or key gives the caller's default and creates
// nothing. Every write reaches the disk at once and replaces the file
// atomically, keeping every other line, comment and section untouched; a
// write of what the file holds already writes nothing. A write creates the
// file but never its folder, and lands only in a folder and over a file of
// the user's own (ReplaceFileAtomically). Reads and writes may come from
// different threads.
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

    // The value as it stands in the file, uncut; nullopt when it has none.
    std::optional<QString> StoredValue(const QString& section, const QString& key) const;
    // Writes every value in one replacement of the file, or nothing when the
    // file holds them all already; true when the file was replaced. A
    // failure raises IniWriteError as every write does.
    bool WriteValues(const std::vector<IniValue>& values);
    // Removes the temporary files that writers of this file killed part-way
    // left beside it (done after every failed write as well).
    void RemoveStaleTemporaryFiles() const;

    // How a read takes a value's text: at most MaxValueLength characters,
    // never half a character; and as a whole number (nullopt for other text).
    static QString AsRead(QString text);
    static std::optional<int> WholeNumberOf(const QString& text);
    static constexpr int MaxValueLength = 2047;

private:
    [[noreturn]] void FailWrite(const QString& reason);

    QString path_;
};
