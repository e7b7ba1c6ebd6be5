// Renders both tabs of the control panel in every shipped language:
//   panel_screenshots <output folder>
// writes panel-<tab>-<language>.png there, and box-update-<language>.png:
// a Yes/Cancel box with the update offer's text, to see Qt's own button
// texts in that language. Run it on a real X server
// (xvfb-run -a) so that the desktop's fonts are used.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include "Dialogs.h"
#include "LumenToneKeeperFrameUnit.h"
#include "ProgramTexts.h"

namespace {
// Builds a throwaway home, program folder and simulated display in a temporary directory, points
// the environment at them, then writes a settings file for each language, makes a new panel from
// it and grabs both tabs and a message box. The environment, PanelProgramFolder and the dialog
// hook have to be set before the first panel exists. Folder() keeps its path in a static, so the
// lambda behind PanelProgramFolder needs no capture. The exit code is 2 for a wrong argument count
// and 1 for a picture that cannot be saved.
QString& Folder() {
    static QString folder;
    return folder;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel_screenshots <output folder>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    // The result is not checked here; a folder that cannot be made shows up as a failed save
    // below.
    QDir().mkpath(output);

    QTemporaryDir root;
    const QString home = root.filePath("home");
    QDir().mkpath(home + "/.config/lumen-tone-keeper");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_STATE_HOME", (home + "/.local/state").toUtf8());
    Folder() = root.filePath("program") + "/";
    QDir().mkpath(Folder());
    QFile::copy(QString::fromUtf8(LTK_BIN_DIR) + "/Language.ini", Folder() + "Language.ini");
    PanelProgramFolder = [] { return Folder(); };
    // QSaveFile puts nothing under the final name until commit() succeeds.
    QSaveFile simulation(root.filePath("display.sim"));
    simulation.open(QIODevice::WriteOnly);
    simulation.write("[Display0]\nMonitorName=Velk VX27\nManufacturer=VLK\nProductCode=2701\nSerialNumber=SN0001\n");
    simulation.commit();
    qputenv("DDCHELPER_SIMULATION", root.filePath("display.sim").toUtf8());
    // Dialog texts go to stderr and are answered with false, so no box waits for a person.
    SetDialogHook([](DialogKind, const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return false;
    });

    const std::pair<const char*, const char*> languages[] = {
        {"English", "en"}, {"繁體中文", "tc"}, {"简体中文", "sc"}, {"日本語", "ja"}};
    for (const auto& [language, code] : languages) {
        QFile settings(home + "/.config/lumen-tone-keeper/UserSettings.ini");
        settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
        settings.write(QByteArray("[CurrentUserSettings]\nColorMode=0\nAutoStartEnabled=0\n"
                                  "[CurrentLanguageSettings]\nCurrentLanguage=") +
                       language + "\n");
        settings.close();
        // Made only after the settings file is closed, and destroyed at the end of each round, so
        // the next language starts with a new panel.
        TLumenToneKeeperFrame frame(nullptr);
        frame.show();
        for (int tab = 0; tab < 2; ++tab) {
            frame.LumenToneKeeperPageControl->SetActivePageIndex(tab);
            // Lets pending layout and paint events run before the picture is taken.
            QApplication::processEvents();
            const QString file =
                output +
                QStringLiteral("/panel-%1-%2.png").arg(tab == 0 ? "colormode" : "system", QString::fromLatin1(code));
            if (!frame.grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), MessageTable[5],
                        QMessageBox::Yes | QMessageBox::Cancel);
        // show() returns at once, where exec() would wait for an answer and stop the run.
        box.show();
        QApplication::processEvents();
        const QString file = output + QStringLiteral("/box-update-%1.png").arg(QString::fromLatin1(code));
        if (!box.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
