#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// The text of a private-profile INI file, held byte for byte. A lookup
// decodes (UTF-8) only the names it compares and the value it returns; an
// edit touches only the line it changes or the lines it adds, so comments,
// blank lines, other sections, line endings, a byte-order mark and even
// bytes that are not UTF-8 survive a write unchanged.
//
// Lines: "[name]" opens a section, "key=value" holds a value, a line whose
// first non-blank character is ';' is a comment, anything else is ignored.
// Names and values are compared and returned without surrounding blanks;
// names match without regard to letter case. Keys above the first section
// belong to the section named "".
class IniDocument {
public:
    explicit IniDocument(QByteArray bytes = {});

    // The first value of `key` in any section named `section`, in file
    // order; nullopt when there is none.
    std::optional<QString> Value(QStringView section, QStringView key) const;

    // Replaces the value that Value() would return, keeping the rest of its
    // line up to the value; otherwise adds the key after the last key of the
    // first such section; otherwise adds the section at the end. Line breaks
    // inside names and values become blanks, so a value can never add lines.
    void SetValue(QStringView section, QStringView key, QStringView value);

    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray LineEnding() const;

    QByteArray bytes_;
};
