#include "UserSettings.h"

#include <QFileInfo>
#include <algorithm>

#include "AtomicFile.h"
#include "GentleChangeLimits.h"
#include "IniFile.h"
#include "ProgramPaths.h"
#include "ProgramTexts.h"
#include "XdgDirs.h"

namespace {
// As much as the INI layer itself reads of a settings file.
constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

int ReadInRange(const IniFile& file, const QString& key, const ltk::SettingRange& range) {
    const int value = file.ReadInteger(UserSettings::UserSection, key, range.fallback);
    return range.Contains(value) ? value : range.fallback;
}
}  // namespace

namespace UserSettings {

void RestampVersion(IniFile& file) {
    if (file.ReadInteger(UserSection, VersionInfoKey, ProgramVersionNumber) != ProgramVersionNumber)
        file.WriteInteger(UserSection, VersionInfoKey, ProgramVersionNumber);
}

int ReadColorMode(const IniFile& file) { return file.ReadInteger(UserSection, ColorModeKey, ColorModeDefault); }

void WriteColorMode(IniFile& file, int colorMode) { file.WriteInteger(UserSection, ColorModeKey, colorMode); }

bool ReadAutoStartEnabled(const IniFile& file) {
    return file.ReadBool(UserSection, AutoStartEnabledKey, AutoStartEnabledDefault);
}

void WriteAutoStartEnabled(IniFile& file, bool enabled) { file.WriteBool(UserSection, AutoStartEnabledKey, enabled); }

QString ReadCurrentLanguage(const IniFile& file) {
    return file.ReadString(LanguageSection, CurrentLanguageKey, CurrentLanguageDefault);
}

void WriteCurrentLanguage(IniFile& file, const QString& language) {
    file.WriteString(LanguageSection, CurrentLanguageKey, language);
}

void WriteLastUpdateCheckTime(IniFile& file, const QDateTime& when) {
    file.WriteDateTime(UserSection, LastUpdateCheckTimeKey, when);
}

int ReadTransitionMs(const IniFile& file) { return ReadInRange(file, TransitionMsKey, ltk::TransitionMsRange); }

void WriteTransitionMs(IniFile& file, int ms) { file.WriteInteger(UserSection, TransitionMsKey, ms); }

int ReadAdaptationStrength(const IniFile& file) {
    return ReadInRange(file, AdaptationStrengthKey, ltk::AdaptationStrengthRange);
}

void WriteAdaptationStrength(IniFile& file, int percent) {
    file.WriteInteger(UserSection, AdaptationStrengthKey, percent);
}

int ReadDailyWriteBudget(const IniFile& file) {
    return ReadInRange(file, DailyWriteBudgetKey, ltk::DailyWriteBudgetRange);
}

void WriteDailyWriteBudget(IniFile& file, int writes) { file.WriteInteger(UserSection, DailyWriteBudgetKey, writes); }

}  // namespace UserSettings

QString SettingsFolder() { return XdgConfigHome() + u'/' + UserSettings::ProgramFolderName; }

QString StateFolder() { return XdgStateHome() + u'/' + UserSettings::ProgramFolderName; }

void EnsureSettingsFolder(const QString& folder) { MakePrivateFolders(folder); }

QString GetPublicDocumentsDirectory() { return PublicShareDirectory(); }

QString FormerSettingsFolderFor(const QString& applicationTitle) {
    const qsizetype cut = std::max(
        {applicationTitle.lastIndexOf(u'\\'), applicationTitle.lastIndexOf(u'/'), applicationTitle.lastIndexOf(u':')});
    return GetPublicDocumentsDirectory() + u'/' + applicationTitle.mid(cut + 1);
}

TakeOverResult TakeOverFormerSettings(const QString& folder, const QString& formerFolder) {
    const QString target = folder + u'/' + UserSettings::FileName;
    if (QFileInfo::exists(target)) return TakeOverResult::NothingToTakeOver;
    const FileReadResult former = ReadSmallFile(formerFolder + u'/' + UserSettings::FileName, kMaxSettingsBytes);
    if (former.status == FileReadStatus::Missing) return TakeOverResult::NothingToTakeOver;
    if (former.status != FileReadStatus::Ok) return TakeOverResult::Failed;
    return ReplaceFileAtomically(target, former.bytes, 0666) ? TakeOverResult::TakenOver : TakeOverResult::Failed;
}
