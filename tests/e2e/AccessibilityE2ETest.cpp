// The running program as a screen reader meets it: its accessible tree over
// AT-SPI (at-spi2-core's bus, read by python3-pyatspi, a real client), and
// the focus as xdotool's keys move it, in the interface's language.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "DesktopSession.h"
#include "ProgramDesktopTest.h"

namespace {

using namespace std::chrono_literals;

const QString Client = QStringLiteral(LTK_E2E_SOURCE_DIR "/accessible_tree.py");
const QString LanguageFile = QStringLiteral(LTK_BIN_DIR "/Language.ini");

struct Accessible {
    QString role;
    QString name;
    QString description;
    bool showing = false;
    bool focused = false;
    bool checked = false;
    bool selected = false;
    int depth = 0;
    int children = 0;
};

QString Describe(const Accessible& node) { return node.role + ": " + node.name; }

// `key` of `section` in the shipped Language.ini.
QString ShippedText(const QString& section, const QString& key) {
    QFile file(LanguageFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    bool inSection = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inSection = line.trimmed() == u'[' + section + u']';
        else if (inSection && line.section(u'=', 0, 0) == key)
            return line.section(u'=', 1).trimmed();
    }
    return {};
}

class AccessibilityE2ETest : public ProgramDesktopTest {
protected:
    std::vector<Accessible> Ask(const char* command) const {
        const QByteArray answer =
            session->Run(QStringLiteral(LTK_ATSPI_PYTHON), {Client, command, QString::number(program->processId())});
        std::vector<Accessible> found;
        for (const QJsonValue& value : QJsonDocument::fromJson(answer).array()) {
            const QJsonObject node = value.toObject();
            found.push_back({node["role"].toString(), node["name"].toString(), node["description"].toString(),
                             node["showing"].toBool(), node["focused"].toBool(), node["checked"].toBool(),
                             node["selected"].toBool(), node["depth"].toInt(), node["children"].toInt()});
        }
        return found;
    }
    // Presses `keys` and waits for the focus to reach `role` named `name`.
    bool FocusAfter(const QString& keys, const QString& role, const QString& name) {
        session->Run("xdotool", {"key", "--delay", "80", keys});
        return WaitUntil(
            [&] {
                const std::vector<Accessible> focused = Ask("focus");
                lastFocus =
                    focused.empty() ? QStringLiteral("nothing") : focused.back().role + ": " + focused.back().name;
                return !focused.empty() && focused.back().role == role && focused.back().name == name;
            },
            15s);
    }
    const Accessible* Find(const std::vector<Accessible>& tree, const QString& role, const QString& name) const {
        for (const Accessible& node : tree)
            if (node.role == role && node.name == name) return &node;
        return nullptr;
    }
    // The tree once it holds `role` named `name` (the page or mode just
    // chosen has reached it).
    std::vector<Accessible> TreeWith(const QString& role, const QString& name) {
        std::vector<Accessible> tree;
        WaitUntil(
            [&] {
                tree = Ask("tree");
                return Find(tree, role, name) != nullptr;
            },
            15s);
        return tree;
    }

    // Everything in the tree is on the screen and says what it is: no hidden
    // control, no page behind another, no unnamed picture and no bare fill
    // (a separator). Qt's own inner parts of a list (its closed drop-down)
    // and of a text (its scroll bars and viewport) are theirs, not ours.
    static void ExpectOnlyWhatIsShown(const std::vector<Accessible>& tree) {
        int innerPartsBelow = -1;
        for (const Accessible& node : tree) {
            if (innerPartsBelow >= 0 && node.depth > innerPartsBelow) continue;
            innerPartsBelow = node.role == "combo box" || node.role == "text" ? node.depth : -1;
            EXPECT_TRUE(node.showing) << "hidden, yet in the tree: " << Describe(node).toStdString();
            const bool bare = (node.role == "filler" || node.role == "panel") && node.children == 0;
            if (node.role == "image" || bare) {
                EXPECT_FALSE(node.name.isEmpty()) << "unnamed " << node.role.toStdString();
            }
        }
    }
    // The tabs as Orca reads them: the one in front selected, and focused
    // only while the focus is on the tab strip.
    static void ExpectTabs(const std::vector<Accessible>& tree, const QString& inFront, bool stripHasFocus) {
        int tabs = 0;
        for (const Accessible& node : tree) {
            if (node.role != "page tab") continue;
            ++tabs;
            const bool front = node.name == inFront;
            EXPECT_EQ(node.selected, front) << node.name.toStdString();
            EXPECT_EQ(node.focused, front && stripHasFocus) << node.name.toStdString();
        }
        EXPECT_EQ(tabs, 2);
    }

    // A picture of the screen for a person to look at (the focused tab), in
    // $LTK_E2E_SHOTS or in e2e-screenshots in the build's test folder.
    void Screenshot(const QString& name) const {
        QString folder = qEnvironmentVariable("LTK_E2E_SHOTS");
        if (folder.isEmpty()) folder = QStringLiteral(LTK_TEST_BIN_DIR "/e2e-screenshots");
        QDir().mkpath(folder);
        session->Run(QStringLiteral(LTK_TEST_BIN_DIR "/ltk_x11_helper"), {"grab", folder + '/' + name + ".png"});
    }

    QProcess* program = nullptr;
    QString lastFocus;
};

TEST_F(AccessibilityE2ETest, AScreenReaderFindsWhatIsShownNamedAndFollowsTheKeyboard) {
    ASSERT_TRUE(QFileInfo(LanguageFile).exists());
    Begin(false, VelkDisplay);  // no notification area: the window stays shown
    ASSERT_TRUE(session->StartSessionBus());
    const QString language = QStringLiteral("日本語");
    QDir().mkpath(QFileInfo(session->SettingsFile()).path());
    session->WriteFile(session->SettingsFile(), "[CurrentUserSettings]\nColorMode=2\n[CurrentLanguageSettings]\n"
                                                "CurrentLanguage=" +
                                                    language.toUtf8() + "\n");
    ASSERT_TRUE(session->StartAccessibilityBus());
    // Qt exports its tree when an assistive technology asks the desktop for
    // it; no screen reader runs here to ask.
    session->SetEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    program = &session->StartProgram();
    ASSERT_TRUE(
        WaitUntil([&] { return session->StartedUp() && !session->Windows(MainTitle, true).isEmpty(); }, StartUpLimit));

    std::vector<Accessible> tree;
    ASSERT_TRUE(WaitUntil(
        [&] {
            tree = Ask("tree");
            return Find(tree, "frame", MainTitle) != nullptr;
        },
        30s))
        << "the main window is no frame in the accessible tree (" << tree.size() << " accessibles)";

    const auto text = [&](const QString& key) { return ShippedText(language, key); };
    using Group = std::vector<std::pair<QString, QString>>;  // role, name
    const Group modes = {{"radio button", text("ColorChangeRadioGroup.Items.0")},
                         {"radio button", text("ColorChangeRadioGroup.Items.1")},
                         {"radio button", text("ColorChangeRadioGroup.Items.2")}};
    const Group presets = {
        {"check box", text("Accessible.Lux1CheckBox")},   {"check box", text("Accessible.Lux64CheckBox")},
        {"check box", text("Accessible.Lux350CheckBox")}, {"combo box", text("Accessible.Lux1ComboBox")},
        {"combo box", text("Accessible.Lux64ComboBox")},  {"combo box", text("Accessible.Lux350ComboBox")}};
    const Group description = {{"text", text("Accessible.ColorModeMemo")}};
    const Group systemPage = {{"combo box", text("SelectLanguageLabel.Caption")},  // the list, by its label
                              {"check box", text("AutoStartCheckBox.Caption")},
                              {"text", text("Accessible.AboutLumenToneKeeperMemo")},
                              {"image", text("Accessible.ADImage")}};
    // Hidden in every mode: the brightness, the diagnostics page's controls,
    // the System page's Help and update buttons.
    const Group neverShown = {{"slider", text("Accessible.BrightnessTrackBar")},
                              {"push button", text("GetRGBGainButton.Caption")},
                              {"push button", text("HelpButton.Caption")},
                              {"push button", text("CheckForUpdateButton.Caption")}};
    const auto check = [&](const std::vector<Accessible>& nodes, std::initializer_list<const Group*> present,
                           std::initializer_list<const Group*> absent) {
        for (const Group* group : present)
            for (const auto& [role, name] : *group) {
                ASSERT_FALSE(name.isEmpty()) << role.toStdString();
                EXPECT_NE(Find(nodes, role, name), nullptr)
                    << "no " << role.toStdString() << " named " << name.toStdString();
            }
        for (const Group* group : absent)
            for (const auto& [role, name] : *group)
                EXPECT_EQ(Find(nodes, role, name), nullptr) << role.toStdString() << " named " << name.toStdString();
        ExpectOnlyWhatIsShown(nodes);
    };

    // The Color Mode page in the disabled mode: the modes and the gentle
    // change controls, no preset, nothing of the System page.
    check(tree, {&modes}, {&presets, &description, &systemPage, &neverShown});
    EXPECT_NE(Find(tree, "slider", text("Strength.Label")), nullptr);
    EXPECT_EQ(Find(tree, "combo box", language), nullptr) << "a list is named by its value";
    const QStringList internal = {"TabSheet", "ComboBox",   "CheckBox",    "LabeledEdit",    "TrackBar",
                                  "Memo",     "RadioGroup", "PageControl", "LTKGreetingForm"};
    for (const Accessible& node : tree)
        for (const QString& word : internal) {
            EXPECT_FALSE(node.name.contains(word)) << Describe(node).toStdString();
            EXPECT_FALSE(node.description.contains(word)) << node.description.toStdString();
        }

    // By keyboard alone: the tabs, the System page's controls, the mode group.
    const QString colorTab = text("ColorModeTabSheet.Caption"), systemTab = text("SystemTabSheet.Caption");
    session->Run("xdotool", {"windowfocus", "--sync", session->Windows(MainTitle, true).value(0)});
    EXPECT_TRUE(FocusAfter("ctrl+Next", "page tab", systemTab)) << lastFocus.toStdString();
    Screenshot("keyboard-focus-on-the-system-tab");
    tree = TreeWith("combo box", text("SelectLanguageLabel.Caption"));
    check(tree, {&systemPage}, {&modes, &neverShown});
    ExpectTabs(tree, systemTab, true);
    EXPECT_TRUE(FocusAfter("Tab", "combo box", text("SelectLanguageLabel.Caption"))) << lastFocus.toStdString();
    EXPECT_TRUE(FocusAfter("Tab", "check box", text("AutoStartCheckBox.Caption"))) << lastFocus.toStdString();
    EXPECT_TRUE(FocusAfter("ctrl+shift+Tab", "page tab", colorTab)) << lastFocus.toStdString();
    EXPECT_TRUE(FocusAfter("Tab", "radio button", text("ColorChangeRadioGroup.Items.2"))) << lastFocus.toStdString();
    ExpectTabs(TreeWith("radio button", text("ColorChangeRadioGroup.Items.2")), colorTab, false);

    // Each mode's page comes into the tree with the mode.
    EXPECT_TRUE(FocusAfter("Up", "radio button", text("ColorChangeRadioGroup.Items.1"))) << lastFocus.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return session->ReadFile(session->SettingsFile()).contains("ColorMode=1\n"); }, 10s))
        << "the arrow key did not choose the manual mode";
    const std::vector<Accessible> focused = Ask("focus");
    ASSERT_FALSE(focused.empty());
    EXPECT_TRUE(focused.back().checked);
    tree = TreeWith("check box", text("Accessible.Lux1CheckBox"));
    check(tree, {&modes, &presets}, {&description, &systemPage, &neverShown});
    EXPECT_TRUE(FocusAfter("Up", "radio button", text("ColorChangeRadioGroup.Items.0"))) << lastFocus.toStdString();
    tree = TreeWith("text", text("Accessible.ColorModeMemo"));
    check(tree, {&modes, &description}, {&presets, &systemPage, &neverShown});

    EXPECT_TRUE(FocusAfter("ctrl+Tab", "page tab", systemTab)) << lastFocus.toStdString();
}

}  // namespace
