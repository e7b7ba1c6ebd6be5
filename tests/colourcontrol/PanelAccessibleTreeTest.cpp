// What a screen reader finds in the panel: every control named in the
// interface's language, lists named by their labels, and nothing internal.
#include <QAccessible>
#include <QSet>

#include "FrameTestFixture.h"
#include "IniFile.h"
#include "ProjectVersion.h"

namespace {

struct Node {
    QAccessible::Role role;
    QString name;
    QString description;
    QObject* object;
};

// Every interface under `root`, depth first.
void Collect(QAccessibleInterface* root, std::vector<Node>& nodes, QSet<QAccessibleInterface*>& seen) {
    if (!root || seen.contains(root)) return;
    seen.insert(root);
    nodes.push_back(
        {root->role(), root->text(QAccessible::Name), root->text(QAccessible::Description), root->object()});
    for (int i = 0; i < root->childCount(); ++i) Collect(root->child(i), nodes, seen);
}

std::vector<Node> Tree(QWidget* root) {
    std::vector<Node> nodes;
    QSet<QAccessibleInterface*> seen;
    Collect(QAccessible::queryAccessibleInterface(root), nodes, seen);
    return nodes;
}

QString NameOf(QObject* object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); }

class PanelAccessibleTreeTest : public FrameTest {
protected:
    void Choose(TLumenToneKeeperFrame& panel, const QString& language) {
        panel.LanguageComboBox->SetItemIndex(panel.LanguageComboBox->findText(language));
        panel.LanguageComboBoxChange(panel.LanguageComboBox);
    }
};

TEST_F(PanelAccessibleTreeTest, ControlsAreNamedInTheInterfaceLanguage) {
    TLumenToneKeeperFrame& panel = Start();
    const IniFile texts(programFolder + "Language.ini");
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("繁體中文"), QStringLiteral("简体中文"),
                                    QStringLiteral("日本語")}) {
        Choose(panel, language);
        SCOPED_TRACE(language.toStdString());
        const auto text = [&](const QString& key) { return texts.ReadString(language, key, "\x01missing"); };
        QWidget* const named[] = {panel.Lux1CheckBox,          panel.Lux64CheckBox, panel.Lux350CheckBox,
                                  panel.Lux1ComboBox,          panel.Lux64ComboBox, panel.Lux350ComboBox,
                                  panel.BrightnessTrackBar,    panel.ColorModeMemo, panel.AboutLumenToneKeeperMemo,
                                  panel.ColorChangeRadioGroup, panel.ADImage};
        for (QWidget* widget : named)
            EXPECT_EQ(NameOf(widget), text("Accessible." + widget->objectName())) << widget->objectName().toStdString();

        // The language list is named by its label; its value is the language.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel.LanguageComboBox);
        EXPECT_EQ(list->role(), QAccessible::ComboBox);
        EXPECT_EQ(list->text(QAccessible::Name), text("SelectLanguageLabel.Caption"));
        EXPECT_EQ(list->text(QAccessible::Value), language);
        // So are the fade time list and the strength slider, by their labels.
        QAccessibleInterface* fade = QAccessible::queryAccessibleInterface(panel.FadeTimeComboBox);
        EXPECT_EQ(fade->text(QAccessible::Name), text("Fade.Label"));
        EXPECT_EQ(fade->text(QAccessible::Value), text("Fade.Off"));
        EXPECT_EQ(NameOf(panel.StrengthSlider), text("Strength.Label"));
        // A preset list's value is its item, apart from its name.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(panel.Lux64ComboBox)->text(QAccessible::Value), "64Lux / A");

        EXPECT_EQ(panel.AboutVersionLabel->text(), text("About.Version").arg(LTK_VERSION));
    }
}

// The pages with hidden tabs are no tabs to a screen reader, and no name or
// description gives away a component's internal name.
TEST_F(PanelAccessibleTreeTest, TheTreeShowsOnlyTheTwoTabsAndNoInternalName) {
    TLumenToneKeeperFrame& panel = Start();
    QStringList internal;
    for (int i = 0; i < panel.Components.ComponentCount(); ++i)
        if (QObject* component = panel.Components.Components(i)) internal << component->objectName();
    internal << panel.AboutVersionLabel->objectName();

    for (int mode : {0, 1, 2}) {
        panel.ColorModeMemoPageControl->SetActivePageIndex(mode);
        QStringList tabs;
        for (const Node& node : Tree(&panel)) {
            if (node.role == QAccessible::PageTab) tabs << node.name;
            for (const QString& name : internal) {
                EXPECT_FALSE(node.name.contains(name)) << node.name.toStdString();
                EXPECT_FALSE(node.description.contains(name)) << node.description.toStdString();
            }
        }
        EXPECT_EQ(tabs, QStringList({"Color Mode", "System"}));
    }
}

}  // namespace
