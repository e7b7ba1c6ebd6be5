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
    bool checked = false;
};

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
                             node["showing"].toBool(), node["checked"].toBool()});
        }
        return found;
    }
    // Presses `keys` and waits for the focus to reach `role` named `name`.
    bool FocusAfter(const QString& keys, const QString& role, const QString& name) {
        session->Run("xdotool", {"key", "--delay", "80", keys});
        return WaitFor(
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

TEST_F(AccessibilityE2ETest, AScreenReaderFindsEveryControlNamedAndFollowsTheKeyboard) {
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
        WaitFor([&] { return session->StartedUp() && !session->Windows(MainTitle, true).isEmpty(); }, StartUpLimit));

    std::vector<Accessible> tree;
    ASSERT_TRUE(WaitFor(
        [&] {
            tree = Ask("tree");
            return Find(tree, "frame", MainTitle) != nullptr;
        },
        30s))
        << "the main window is no frame in the accessible tree (" << tree.size() << " accessibles)";

    const auto text = [&](const QString& key) { return ShippedText(language, key); };
    struct Expected {
        const char* role;
        QString name;
    };
    const Expected named[] = {
        {"combo box", text("SelectLanguageLabel.Caption")},  // the list, by its label
        {"check box", text("Accessible.Lux1CheckBox")},          {"check box", text("Accessible.Lux64CheckBox")},
        {"check box", text("Accessible.Lux350CheckBox")},        {"combo box", text("Accessible.Lux1ComboBox")},
        {"combo box", text("Accessible.Lux64ComboBox")},         {"combo box", text("Accessible.Lux350ComboBox")},
        {"slider", text("Accessible.BrightnessTrackBar")},       {"text", text("Accessible.ColorModeMemo")},
        {"text", text("Accessible.AboutLumenToneKeeperMemo")},   {"check box", text("AutoStartCheckBox.Caption")},
        {"radio button", text("ColorChangeRadioGroup.Items.0")}, {"page tab", text("ColorModeTabSheet.Caption")},
    };
    for (const Expected& e : named) {
        ASSERT_FALSE(e.name.isEmpty()) << e.role;
        EXPECT_NE(Find(tree, e.role, e.name), nullptr) << e.role << " named " << e.name.toStdString();
    }
    EXPECT_EQ(Find(tree, "combo box", language), nullptr) << "a list is named by its value";

    const QStringList internal = {"TabSheet", "ComboBox",   "CheckBox",    "LabeledEdit",    "TrackBar",
                                  "Memo",     "RadioGroup", "PageControl", "LTKGreetingForm"};
    QStringList tabs;
    for (const Accessible& node : tree) {
        if (node.role == "page tab") tabs << node.name;
        for (const QString& word : internal) {
            EXPECT_FALSE(node.name.contains(word)) << node.role.toStdString() << ": " << node.name.toStdString();
            EXPECT_FALSE(node.description.contains(word))
                << node.role.toStdString() << ": " << node.description.toStdString();
        }
    }
    EXPECT_EQ(tabs, QStringList({text("ColorModeTabSheet.Caption"), text("SystemTabSheet.Caption")}));

    // By keyboard alone: the tabs, the System page's controls, the mode group.
    session->Run("xdotool", {"windowfocus", "--sync", session->Windows(MainTitle, true).value(0)});
    EXPECT_TRUE(FocusAfter("ctrl+Next", "page tab", text("SystemTabSheet.Caption"))) << lastFocus.toStdString();
    Screenshot("keyboard-focus-on-the-system-tab");
    EXPECT_TRUE(FocusAfter("Tab", "combo box", text("SelectLanguageLabel.Caption"))) << lastFocus.toStdString();
    EXPECT_TRUE(FocusAfter("Tab", "check box", text("AutoStartCheckBox.Caption"))) << lastFocus.toStdString();
    EXPECT_TRUE(FocusAfter("ctrl+Prior", "page tab", text("ColorModeTabSheet.Caption"))) << lastFocus.toStdString();
    EXPECT_TRUE(FocusAfter("Tab", "radio button", text("ColorChangeRadioGroup.Items.2"))) << lastFocus.toStdString();
    EXPECT_TRUE(FocusAfter("Up", "radio button", text("ColorChangeRadioGroup.Items.1"))) << lastFocus.toStdString();
    EXPECT_TRUE(WaitFor([&] { return session->ReadFile(session->SettingsFile()).contains("ColorMode=1\n"); }, 10s))
        << "the arrow key did not choose the manual mode";
    const std::vector<Accessible> focused = Ask("focus");
    ASSERT_FALSE(focused.empty());
    EXPECT_TRUE(focused.back().checked);
    EXPECT_TRUE(FocusAfter("ctrl+Tab", "page tab", text("SystemTabSheet.Caption"))) << lastFocus.toStdString();
}

}  // namespace
