#pragma once

#include <QString>

// Per-user start at login: a Desktop Entry in $XDG_CONFIG_HOME/autostart/
// (default ~/.config/autostart/) that starts a program's full path with no
// arguments. Nothing here throws.
class AutoStartEntry {
public:
    explicit AutoStartEntry(QString name);  // "Velk LumenToneKeeper"

    // Creates the autostart folder when missing; false when it cannot be
    // created or written.
    bool Open();
    bool Exists() const;
    // Writes the entry starting exactly `programPath`, in the program's own
    // folder (its help documents lie under ./Help/ there); false on failure.
    bool Write(const QString& programPath);
    // Removes the entry; a missing entry is no error.
    bool Delete();
    QString FilePath() const;

private:
    QString name_;
};
