// Builds a control panel against a fuzzed Language.ini on the offscreen
// platform and applies the stored language and then every language the file
// lists, as a user picking each in turn. Checks what the rest of the program
// relies on after every localisation: each memo holds exactly one line, and
// the help document's name never leads out of the Help folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Dialogs.h"
#include "FuzzTimeCap.h"
#include "HelpDocument.h"
#include "LumenToneKeeperFrameUnit.h"
#include "ProgramTexts.h"

namespace {

// Every lookup reads the whole file again, so the cost of one input grows
// with its length times the number of localisations; these bounds keep the
// suite's fixed number of runs short. Large files are tried by the fixtures.
constexpr size_t kMaxFileBytes = 1024;
constexpr int kMaxLanguagesApplied = 2;

// On tmpfs where there is one: the settings writes of each language pick
// need not reach a disk.
QString TempRoot() {
    return QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/ltk-fuzz-language-XXXXXX")
                                     : QDir::tempPath() + "/ltk-fuzz-language-XXXXXX";
}

struct World {
    QTemporaryDir root{TempRoot()};
    QString programFolder;
    QString languageFile;
};
World* world = nullptr;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

void CheckAfterLocalisation(const TLumenToneKeeperFrame& panel) {
    for (const TMemo* memo :
         {panel.ColorModeMemo, panel.AboutLumenToneKeeperMemo, panel.ResultSettingMemo, panel.InformationMemo})
        Check(memo->LineCount() == 1, "a memo does not hold exactly one line");
    const auto help = HelpDocumentPath(CurrentHelpFileName, world->root.path());
    const QString helpFolder = QDir(world->root.path()).absoluteFilePath("Help");
    Check(!help || *help == helpFolder || help->startsWith(helpFolder + "/"), "help path outside the Help folder");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    PrependFuzzTimeCap(argc, argv, 90);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    world = new World;
    const QString home = world->root.filePath("home");
    QDir().mkpath(home + "/.config/lumen-tone-keeper");
    setenv("HOME", home.toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8().constData(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").toUtf8().constData(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    world->programFolder = world->root.filePath("program") + "/";
    QDir().mkpath(world->programFolder);
    world->languageFile = world->programFolder + "Language.ini";
    const QString sim = world->root.filePath("display.sim");
    QFile simFile(sim);
    if (simFile.open(QIODevice::WriteOnly)) simFile.write("[Display0]\nMonitorName=Velk VX27\n");
    simFile.close();
    setenv("DDCHELPER_SIMULATION", sim.toUtf8().constData(), 1);
    PanelProgramFolder = [] { return world->programFolder; };
    SetDialogHook([](DialogKind, const QString&) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QFile file(world->languageFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(std::min(size, kMaxFileBytes)));
    file.close();
    ResetProgramTexts();

    auto panel = std::make_unique<TLumenToneKeeperFrame>(nullptr);
    CheckAfterLocalisation(*panel);
    TComboBox* list = panel->LanguageComboBox;
    const int count = std::min(list->count(), kMaxLanguagesApplied);
    for (int i = 0; i < count; ++i) {
        list->SetItemIndex(i);
        panel->LanguageComboBoxChange(list);
        CheckAfterLocalisation(*panel);
    }
    return 0;
}
