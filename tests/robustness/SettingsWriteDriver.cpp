// Writes UserSettings.ini through IniFile without end, as the program does
// when choices are made one after another, until it is killed:
//   ltk_settings_write_driver FILE
// Every key of the file is written once before "ready" is printed.
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

#include "IniFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ltk_settings_write_driver FILE\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    IniFile settings(QString::fromLocal8Bit(argv[1]));
    const QString languages[] = {QStringLiteral("English"), QStringLiteral("日本語"), QStringLiteral("简体中文")};
    const QString user = QStringLiteral("CurrentUserSettings");
    const QString language = QStringLiteral("CurrentLanguageSettings");
    for (unsigned i = 0;; ++i) {
        settings.WriteInteger(user, QStringLiteral("VersionInfo"), 20140915);
        settings.WriteInteger(user, QStringLiteral("ColorMode"), int((i * 16 + 1) % 256));
        settings.WriteBool(user, QStringLiteral("AutoStartEnabled"), i % 2 == 0);
        settings.WriteString(language, QStringLiteral("CurrentLanguage"), languages[i % 3]);
        settings.WriteDateTime(user, QStringLiteral("LastUpdateCheckTime"), QDateTime::currentDateTime());
        if (i == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
