#pragma once

#include <QDateTime>
#include <QString>

class UserSettingsFile;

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
// The program's own folder under each XDG base directory.
inline const QString ProgramFolderName = QStringLiteral("lumen-tone-keeper");

// A stored "VersionInfo" other than the program's number is replaced by it; a
// missing one stays missing.
void RestampVersion(UserSettingsFile& file);

int ReadColorMode(const UserSettingsFile& file);
void WriteColorMode(UserSettingsFile& file, int colorMode);
bool ReadAutoStartEnabled(const UserSettingsFile& file);
void WriteAutoStartEnabled(UserSettingsFile& file, bool enabled);
QString ReadCurrentLanguage(const UserSettingsFile& file);
void WriteCurrentLanguage(UserSettingsFile& file, const QString& language);
void WriteLastUpdateCheckTime(UserSettingsFile& file, const QDateTime& when);

// The fade time of a new matrix (milliseconds) and the strength of the
// automatic adaptation (percent), in "CurrentUserSettings"; their ranges and
// defaults in GentleChangeLimits.h. A value out of its range, or not a whole
// number, reads as the default and is left in the file as it is.
inline const QString TransitionMsKey = QStringLiteral("TransitionMs");
inline const QString AdaptationStrengthKey = QStringLiteral("AdaptationStrength");
int ReadTransitionMs(const UserSettingsFile& file);
void WriteTransitionMs(UserSettingsFile& file, int ms);
int ReadAdaptationStrength(const UserSettingsFile& file);
void WriteAdaptationStrength(UserSettingsFile& file, int percent);
// Writes a day to one display before its fades go as single writes (0: no
// limit), in "CurrentUserSettings", read like the two above.
inline const QString DailyWriteBudgetKey = QStringLiteral("DailyWriteBudget");
int ReadDailyWriteBudget(const UserSettingsFile& file);
void WriteDailyWriteBudget(UserSettingsFile& file, int writes);
}  // namespace UserSettings

// The settings folder: $XDG_CONFIG_HOME/lumen-tone-keeper.
QString SettingsFolder();
// The folder of the user's state files (the library's log, the write
// counts): $XDG_STATE_HOME/lumen-tone-keeper.
QString StateFolder();
// Creates the folder with its parents (new ones private) when it is missing;
// a failure is not reported: the first write then reports it.
void EnsureSettingsFolder(const QString& folder);

// The public documents directory (the XDG public-share folder), without a
// trailing separator.
QString GetPublicDocumentsDirectory();
// Where former versions kept the settings: the public documents directory +
// "/" + the file-name part of the application title (the text after its
// last "\", "/" or ":").
QString FormerSettingsFolderFor(const QString& applicationTitle);

enum class TakeOverResult { NothingToTakeOver, TakenOver, Failed };
// Copies UserSettings.ini of `formerFolder` into `folder`, byte for byte,
// when `folder` has none yet; the former file is left as it is. Run once at
// start-up, after EnsureSettingsFolder: once the new file exists this does
// nothing.
TakeOverResult TakeOverFormerSettings(const QString& folder, const QString& formerFolder);
