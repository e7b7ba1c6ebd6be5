#pragma once

#include <QDateTime>
#include <QString>

class IniFile;

// Every key of UserSettings.ini with its section and its default; nothing
// else is read from or written to the file.
namespace UserSettings {
inline const QString UserSection = QStringLiteral("CurrentUserSettings");
inline const QString LanguageSection = QStringLiteral("CurrentLanguageSettings");

inline const QString VersionInfoKey = QStringLiteral("VersionInfo");
inline const QString LastUpdateCheckTimeKey = QStringLiteral("LastUpdateCheckTime");
inline const QString ColorModeKey = QStringLiteral("ColorMode");
inline const QString AutoStartEnabledKey = QStringLiteral("AutoStartEnabled");
inline const QString CurrentLanguageKey = QStringLiteral("CurrentLanguage");

constexpr int ColorModeDefault = 2;  // disabled, 1 lux under A remembered
constexpr bool AutoStartEnabledDefault = true;
inline const QString CurrentLanguageDefault = QStringLiteral("English");

inline const QString FileName = QStringLiteral("UserSettings.ini");

// A stored "VersionInfo" other than the program's number is replaced by it; a
// missing one stays missing.
void RestampVersion(IniFile& file);

int ReadColorMode(const IniFile& file);
void WriteColorMode(IniFile& file, int colorMode);
bool ReadAutoStartEnabled(const IniFile& file);
void WriteAutoStartEnabled(IniFile& file, bool enabled);
QString ReadCurrentLanguage(const IniFile& file);
void WriteCurrentLanguage(IniFile& file, const QString& language);
void WriteLastUpdateCheckTime(IniFile& file, const QDateTime& when);
}  // namespace UserSettings

// The public documents directory (the XDG public-share folder), without a
// trailing separator.
QString GetPublicDocumentsDirectory();
// The settings folder: the public documents directory + "/" + the file-name
// part of the application title (the text after its last "\", "/" or ":").
QString SettingsFolderFor(const QString& applicationTitle);
// Creates the folder (one level) when it is missing; a failure is not reported.
void EnsureSettingsFolder(const QString& folder);
