#pragma once

#include <QString>

// Window titles the program looks for, and its application title.
inline const QString MainWindowTitle = QStringLiteral("Velk - Lumen Tone Keeper");
inline const QString BlackListedWindowTitle = QStringLiteral("Hue Workshop");
inline const QString ApplicationTitleText = QStringLiteral("Lumen Tone Keeper");
