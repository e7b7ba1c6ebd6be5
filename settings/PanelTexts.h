#pragma once

#include <QString>

class IniFile;

// The panel's own texts beyond its components' captions in one language: the
// boxes of the help and the version line of the about text. "%1" marks where
// the path or the version goes.
struct PanelTexts {
    QString helpMissing = QStringLiteral("The user guide is missing. It was looked for here: %1");
    QString helpNoViewer = QStringLiteral(
        "No application on this desktop opens PDF files, so the user guide could not be shown. It is here: %1");
    QString aboutVersion = QStringLiteral("Version %1");
};

// The texts of `language` in Language.ini, keys "Help.*" and "About.*"; each
// missing key is taken from "English", then from the built-in English.
PanelTexts ReadPanelTexts(const IniFile& languageFile, const QString& language);
