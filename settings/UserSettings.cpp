/*
 * Ties each setting to its section, key and default on top of UserSettingsFile, and works out the
 * folders the program keeps its files in. The readers and writers hold no state: what they see and
 * store is whatever the passed file object holds, choices not yet on disk included. At start-up
 * the settings folder is made first, then a former settings file may be copied into it, so that
 * later reads find the old choices.
 */
#include "UserSettings.h"

#include <QFileInfo>
#include <algorithm>

#include "AtomicFile.h"
#include "GentleChangeLimits.h"
#include "ProgramPaths.h"
#include "ProgramTexts.h"
#include "UserSettingsFile.h"
#include "XdgDirs.h"

namespace {
// As much as the INI layer itself reads of a settings file.
constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

// The fallback serves twice: as the default for a key without a usable number and as the
// replacement for a number outside the range. With a range of 0 to 100 and a fallback of 80, a
// stored 250 reads as 80; nothing is written back.
int ReadInRange(const UserSettingsFile& file, const QString& key, const ltk::SettingRange& range) {
    const int value = file.ReadInteger(UserSettings::UserSection, key, range.fallback);
    return range.Contains(value) ? value : range.fallback;
}
}  // namespace

namespace UserSettings {

// The current number is also the default of the read, so a missing key compares equal and is not
// created. A stored 20130101 differs from 20140915 and is overwritten.
void RestampVersion(UserSettingsFile& file) {
    if (file.ReadInteger(UserSection, VersionInfoKey, ProgramVersionNumber) != ProgramVersionNumber)
        file.WriteInteger(UserSection, VersionInfoKey, ProgramVersionNumber);
}

// No range is applied here, so the caller gets the stored number as it is.
int ReadColorMode(const UserSettingsFile& file) {
    return file.ReadInteger(UserSection, ColorModeKey, ColorModeDefault);
}

void WriteColorMode(UserSettingsFile& file, int colorMode) { file.WriteInteger(UserSection, ColorModeKey, colorMode); }

bool ReadAutoStartEnabled(const UserSettingsFile& file) {
    return file.ReadBool(UserSection, AutoStartEnabledKey, AutoStartEnabledDefault);
}

void WriteAutoStartEnabled(UserSettingsFile& file, bool enabled) {
    file.WriteBool(UserSection, AutoStartEnabledKey, enabled);
}

QString ReadCurrentLanguage(const UserSettingsFile& file) {
    return file.ReadString(LanguageSection, CurrentLanguageKey, CurrentLanguageDefault);
}

void WriteCurrentLanguage(UserSettingsFile& file, const QString& language) {
    file.WriteString(LanguageSection, CurrentLanguageKey, language);
}

void WriteLastUpdateCheckTime(UserSettingsFile& file, const QDateTime& when) {
    file.WriteDateTime(UserSection, LastUpdateCheckTimeKey, when);
}

int ReadTransitionMs(const UserSettingsFile& file) {
    return ReadInRange(file, TransitionMsKey, ltk::TransitionMsRange);
}

// The value is stored unchecked. A caller must keep it within TransitionMsRange, or
// ReadTransitionMs() will return the default instead of what was written.
void WriteTransitionMs(UserSettingsFile& file, int ms) { file.WriteInteger(UserSection, TransitionMsKey, ms); }

int ReadAdaptationStrength(const UserSettingsFile& file) {
    return ReadInRange(file, AdaptationStrengthKey, ltk::AdaptationStrengthRange);
}

void WriteAdaptationStrength(UserSettingsFile& file, int percent) {
    file.WriteInteger(UserSection, AdaptationStrengthKey, percent);
}

int ReadDailyWriteBudget(const UserSettingsFile& file) {
    return ReadInRange(file, DailyWriteBudgetKey, ltk::DailyWriteBudgetRange);
}

void WriteDailyWriteBudget(UserSettingsFile& file, int writes) {
    file.WriteInteger(UserSection, DailyWriteBudgetKey, writes);
}

}  // namespace UserSettings

QString SettingsFolder() { return XdgConfigHome() + u'/' + UserSettings::ProgramFolderName; }

QString StateFolder() { return XdgStateHome() + u'/' + UserSettings::ProgramFolderName; }

void EnsureSettingsFolder(const QString& folder) { MakePrivateFolders(folder); }

QString GetPublicDocumentsDirectory() { return PublicShareDirectory(); }

QString FormerSettingsFolderFor(const QString& applicationTitle) {
    // lastIndexOf gives -1 for a separator that does not occur, so a title without one yields cut
    // = -1 and mid(0), the whole title. For "C:\Tools\Keeper" the positions are 8, -1 and 1; the
    // largest is 8, and mid(9) leaves "Keeper".
    const qsizetype cut = std::max(
        {applicationTitle.lastIndexOf(u'\\'), applicationTitle.lastIndexOf(u'/'), applicationTitle.lastIndexOf(u':')});
    return GetPublicDocumentsDirectory() + u'/' + applicationTitle.mid(cut + 1);
}

TakeOverResult TakeOverFormerSettings(const QString& folder, const QString& formerFolder) {
    const QString target = folder + u'/' + UserSettings::FileName;
    // This test comes first so that a former file can't replace choices already made in the new
    // place.
    if (QFileInfo::exists(target)) return TakeOverResult::NothingToTakeOver;
    const FileReadResult former = ReadSmallFile(formerFolder + u'/' + UserSettings::FileName, kMaxSettingsBytes);
    if (former.status == FileReadStatus::Missing) return TakeOverResult::NothingToTakeOver;
    // A former file that exists but could not be read is told apart from a missing one. Nothing
    // has been written by then, so a later run that still finds no target tries again.
    if (former.status != FileReadStatus::Ok) return TakeOverResult::Failed;
    return ReplaceFileAtomically(target, former.bytes, 0666) ? TakeOverResult::TakenOver : TakeOverResult::Failed;
}
