#include "UserSettings.h"

#include <QDir>

#include "IniFile.h"
#include "ProgramPaths.h"
#include "ProgramTexts.h"

namespace UserSettings {

void RestampVersion(IniFile& file)
{
    if (file.ReadInteger(UserSection, VersionInfoKey, ProgramVersionNumber) != ProgramVersionNumber)
        file.WriteInteger(UserSection, VersionInfoKey, ProgramVersionNumber);
}

int ReadColorMode(const IniFile& file)
{
    return file.ReadInteger(UserSection, ColorModeKey, ColorModeDefault);
}

void WriteColorMode(IniFile& file, int colorMode)
{
    file.WriteInteger(UserSection, ColorModeKey, colorMode);
}

bool ReadAutoStartEnabled(const IniFile& file)
{
    return file.ReadBool(UserSection, AutoStartEnabledKey, AutoStartEnabledDefault);
}

void WriteAutoStartEnabled(IniFile& file, bool enabled)
{
    file.WriteBool(UserSection, AutoStartEnabledKey, enabled);
}

QString ReadCurrentLanguage(const IniFile& file)
{
    return file.ReadString(LanguageSection, CurrentLanguageKey, CurrentLanguageDefault);
}

void WriteCurrentLanguage(IniFile& file, const QString& language)
{
    file.WriteString(LanguageSection, CurrentLanguageKey, language);
}

void WriteLastUpdateCheckTime(IniFile& file, const QDateTime& when)
{
    file.WriteDateTime(UserSection, LastUpdateCheckTimeKey, when);
}

}  // namespace UserSettings

QString GetPublicDocumentsDirectory()
{
    return PublicShareDirectory();
}

QString SettingsFolderFor(const QString& applicationTitle)
{
    const qsizetype cut = std::max({applicationTitle.lastIndexOf(u'\\'), applicationTitle.lastIndexOf(u'/'),
                                    applicationTitle.lastIndexOf(u':')});
    return GetPublicDocumentsDirectory() + u'/' + applicationTitle.mid(cut + 1);
}

void EnsureSettingsFolder(const QString& folder)
{
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
}
