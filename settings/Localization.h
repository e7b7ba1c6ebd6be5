#pragma once

#include <QString>
#include <QStringList>

class IniFile;
class TComponentList;

// Language.ini: section "SupportedLanguages" lists the languages under
// <listName>.Items.0, .1, ... up to the first missing or empty value; one
// section of texts per language, "English" being the fallback.
inline const QString SupportedLanguagesSection = QStringLiteral("SupportedLanguages");
inline const QString FallbackLanguage = QStringLiteral("English");

QStringList ReadSupportedLanguages(const IniFile& languageFile, const QString& listName);

// Gives every component whose class is exactly TLabel, TButton, TTabSheet,
// TCheckBox, TRadioGroup, TLabeledEdit or TMemo its texts and font family in
// `language`, in creation order; other components are left alone.
void LocalizeComponents(const IniFile& languageFile, const QString& language, const TComponentList& components);
// MessageTable from Message01..Message05 (the language only) and
// CurrentHelpFileName ("English", then the language).
void LocalizeProgramTexts(const IniFile& languageFile, const QString& language);

// The names screen readers say for the controls without a caption or a label
// of their own: every component that has an accessible name gets
// "Accessible." + its name (the chosen language, then "English", then the
// name it has). The others keep none, so their caption or label names them.
void LocalizeAccessibleNames(const IniFile& languageFile, const QString& language, const TComponentList& components);

// The Qt locale name ("ja", "zh_TW", ...) of an interface language as
// Language.ini names it; empty for English and for names not known here.
QString QtLocaleOfLanguage(const QString& language);
// Puts Qt's own translations (the standard buttons of message boxes: "OK",
// "Yes", "Cancel") in `language`, replacing those of the previous one; for
// English or an unknown language Qt's English texts apply. Without Qt's
// translation files the English texts stay, nothing is reported. Needs the
// application object; does nothing without one.
void UseQtTranslationsOf(const QString& language);
