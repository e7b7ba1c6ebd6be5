#pragma once

#include <QString>

class IniFile;

// The texts of the fade time and strength controls in one language; "%1"
// marks where the number goes.
struct GentleChangeTexts {
    QString fadeLabel = QStringLiteral("Fade time:");
    QString fadeOff = QStringLiteral("Off");
    QString fadeSeconds = QStringLiteral("%1 s");
    QString strengthLabel = QStringLiteral("Adaptation strength:");
    QString strengthValue = QStringLiteral("%1 %");
};

// The texts of `language` in Language.ini, keys "Fade.*" and "Strength.*";
// each missing key is taken from "English", then from the built-in English.
GentleChangeTexts ReadGentleChangeTexts(const IniFile& languageFile, const QString& language);
