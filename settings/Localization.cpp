/*
 * Applies one language of the language file to the components, their accessible names, the message
 * table, the text structs and Qt's own texts. LookUp does the falling back from the chosen
 * language to English to a given text, and ReadTexts repeats it for each field of a struct.
 * Components are told apart by ClassName and their keys are built from objectName, so renaming an
 * object cuts it off from its entries. Where the last fallback is the text now shown, a key
 * missing from both sections leaves the text of the language used before.
 */
#include "Localization.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include "Button.h"
#include "CheckBox.h"
#include "ComponentList.h"
#include "IniFile.h"
#include "Label.h"
#include "LabeledEdit.h"
#include "Memo.h"
#include "PageControl.h"
#include "PanelTexts.h"
#include "ProgramTexts.h"
#include "RadioGroup.h"
#include "StatusTexts.h"

namespace {

const QString kDefaultFontName = QStringLiteral("Tahoma");
constexpr int kDefaultMemoFontSize = 8;

// The chosen language, then "English", then the text shown now.
QString LookUp(const IniFile& file, const QString& language, const QString& key, const QString& current) {
    // Read from the inside out: the English result, itself backed by current, becomes the default
    // of the second read. With a key only in English, the second read returns that English text.
    const QString english = file.ReadString(FallbackLanguage, key, current);
    return file.ReadString(language, key, english);
}

// One text of `Texts` per key, each in `language`, else in English, else as
// the program has it.
template <typename Texts>
struct TextKey {
    const char* key;
    // A pointer to member names the field without an object, so one table serves any Texts object.
    QString Texts::*text;
};

// N is deduced from the array, so a row added to a table is read with no count to update.
template <typename Texts, size_t N>
Texts ReadTexts(const IniFile& file, const QString& language, const TextKey<Texts> (&keys)[N]) {
    // The fields' initial values are the last fallback, so a key in neither section leaves its
    // field as constructed.
    Texts texts;
    for (const auto& entry : keys)
        texts.*entry.text = LookUp(file, language, QString::fromLatin1(entry.key), texts.*entry.text);
    return texts;
}

void SetFontName(QWidget* widget, const QString& family) {
    // Works on a copy of the widget's font, so size and weight stay as they were.
    QFont font = widget->font();
    font.setFamily(family);
    widget->setFont(font);
}

// The key is the object's name plus ".Caption": an object named StartButton is looked up as
// "StartButton.Caption".
template <class T>
void LocalizeCaption(const IniFile& file, const QString& language, const QString& fontName, T* component) {
    SetFontName(component, fontName);
    component->SetCaption(
        LookUp(file, language, component->objectName() + QStringLiteral(".Caption"), component->Caption()));
}

}  // namespace

QStringList ReadSupportedLanguages(const IniFile& languageFile, const QString& listName) {
    QStringList languages;
    // Items count from 0 and the first missing or empty one ends the list, so a gap hides what
    // follows: with items 0, 1 and 3, two names are returned.
    for (int n = 0;; ++n) {
        const QString name = languageFile.ReadString(SupportedLanguagesSection,
                                                     listName + QStringLiteral(".Items.") + QString::number(n), {});
        if (name.isEmpty()) return languages;
        languages << name;
    }
}

void LocalizeComponents(const IniFile& file, const QString& language, const TComponentList& components) {
    // Font name and size skip the English step: a language without these entries gets Tahoma and
    // 8, whatever the English section says.
    const QString fontName = file.ReadString(language, QStringLiteral("Font.Name"), kDefaultFontName);
    const int memoFontSize = file.ReadInteger(language, QStringLiteral("Font.Size"), kDefaultMemoFontSize);

    for (int i = 0; i < components.ComponentCount(); ++i) {
        QObject* component = components.Components(i);
        if (!component) continue;
        // The casts below are unchecked and rely on ClassName giving the object's real class. A
        // component of any other kind is left as it is.
        const QString kind = ClassName(component);
        const QString name = component->objectName();
        if (kind == u"TLabel") {
            LocalizeCaption(file, language, fontName, static_cast<TLabel*>(component));
        } else if (kind == u"TButton") {
            LocalizeCaption(file, language, fontName, static_cast<TButton*>(component));
        } else if (kind == u"TTabSheet") {
            LocalizeCaption(file, language, fontName, static_cast<TTabSheet*>(component));
        } else if (kind == u"TCheckBox") {
            LocalizeCaption(file, language, fontName, static_cast<TCheckBox*>(component));
        } else if (kind == u"TLabeledEdit") {
            auto* edit = static_cast<TLabeledEdit*>(component);
            // The font goes to the edit box and the translation to its label; what the user typed
            // is not touched.
            SetFontName(edit->Edit(), fontName);
            edit->EditLabel()->setText(
                LookUp(file, language, name + QStringLiteral(".EditLabel.Caption"), edit->EditLabel()->text()));
        } else if (kind == u"TRadioGroup") {
            auto* group = static_cast<TRadioGroup*>(component);
            LocalizeCaption(file, language, fontName, group);
            // SetItem changes only a button's text, so the choice stays and no OnClick runs;
            // SetItems would build new buttons.
            for (int item = 0; item < group->ItemCount(); ++item)
                group->SetItem(item, LookUp(file, language, name + QStringLiteral(".Items.") + QString::number(item),
                                            group->Item(item)));
        } else if (kind == u"TMemo") {
            auto* memo = static_cast<TMemo*>(component);
            QFont font = memo->font();
            font.setFamily(fontName);
            // QFont refuses sizes of 0 or less, so such an entry leaves the memo's size alone.
            if (memoFontSize > 0) font.setPointSize(memoFontSize);
            memo->setFont(font);
            // The old lines go and the last fallback is an empty text, so unlike a caption, a memo
            // does not keep what it showed when both sections lack the key.
            memo->ClearLines();
            memo->AddLine(LookUp(file, language, name + QStringLiteral(".Lines.0"), QString()));
        }
    }
}

void LocalizeProgramTexts(const IniFile& file, const QString& language) {
    // The number in the key is also the index: "Message01" fills entry 1. There is no English step
    // here; a missing key keeps the message already in the table.
    for (int n = 1; n <= 5; ++n)
        MessageTable[size_t(n)] =
            file.ReadString(language, QString::asprintf("Message%02d", n), MessageTable[size_t(n)]);
    // The last fallback is a fixed name, not CurrentHelpFileName, so the guide of the language
    // used before cannot carry over.
    const QString english = file.ReadString(FallbackLanguage, QStringLiteral("HelpFileName"),
                                            QStringLiteral("Lumen_Tone_Keeper_UG-en.pdf"));
    CurrentHelpFileName = file.ReadString(language, QStringLiteral("HelpFileName"), english);
}

QString QtLocaleOfLanguage(const QString& language) {
    // The names of the shipped Language.ini, each written in its own language.
    static const struct {
        const char16_t* name;
        const char* locale;
    } kKnown[] = {{u"繁體中文", "zh_TW"}, {u"简体中文", "zh_CN"}, {u"日本語", "ja"}};
    for (const auto& known : kKnown)
        if (language == QStringView(known.name)) return QLatin1String(known.locale);
    // The match is exact, and an empty result tells UseQtTranslationsOf to install nothing.
    return {};
}

void UseQtTranslationsOf(const QString& language) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // One translator, owned by the application object (and gone with it).
    static QPointer<QTranslator> translator;
    // The QPointer turns null when the application object deletes the translator, so a later
    // application object gets a new one.
    if (!translator) translator = new QTranslator(app);
    // Taken out before the locale is known: if there is none or the load fails, Qt shows its
    // built-in English instead of the previous language. On the first call there is nothing to
    // remove, which does no harm.
    QCoreApplication::removeTranslator(translator);
    const QString locale = QtLocaleOfLanguage(language);
    if (locale.isEmpty()) return;
    // For zh_TW this looks for qtbase_zh_TW.qm, then for less specific names, in Qt's translations
    // folder.
    if (translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

StatusTexts ReadStatusTexts(const IniFile& file, const QString& language) {
    // Each row ties a key to a field; a field without a row would keep its initial text in every
    // language.
    const TextKey<StatusTexts> keys[] = {
        {"Status.Automatic", &StatusTexts::automatic},
        {"Status.Manual", &StatusTexts::manual},
        {"Status.Disabled", &StatusTexts::disabled},
        {"Status.Display", &StatusTexts::display},
        {"Status.NoDisplay", &StatusTexts::noDisplay},
        {"Status.NotAnswering", &StatusTexts::notAnswering},
        {"Status.SensorFault", &StatusTexts::sensorFault},
        {"Status.Reading", &StatusTexts::reading},
        {"Status.NoReading", &StatusTexts::noReading},
        {"Status.MatrixJustNow", &StatusTexts::matrixJustNow},
        {"Status.MatrixMinutesAgo", &StatusTexts::matrixMinutesAgo},
        {"Status.MatrixHoursAgo", &StatusTexts::matrixHoursAgo},
        {"Status.NoMatrix", &StatusTexts::noMatrix},
        {"Notice.DisplayLost", &StatusTexts::displayLost},
        {"Notice.DisplayBack", &StatusTexts::displayBack},
        {"Notice.NamedDisplayLost", &StatusTexts::namedDisplayLost},
        {"Notice.NamedDisplayBack", &StatusTexts::namedDisplayBack},
        {"Notice.DisplayLeft", &StatusTexts::displayLeft},
        {"Notice.WriteBudgetReached", &StatusTexts::writeBudgetReached},
        {"Notice.NamedWriteBudgetReached", &StatusTexts::namedWriteBudgetReached},
        {"Status.KeptDisplays", &StatusTexts::keptDisplays},
    };
    return ReadTexts(file, language, keys);
}

PanelTexts ReadPanelTexts(const IniFile& file, const QString& language) {
    const TextKey<PanelTexts> keys[] = {
        {"Fade.Label", &PanelTexts::fadeLabel},
        {"Fade.Off", &PanelTexts::fadeOff},
        {"Fade.Seconds", &PanelTexts::fadeSeconds},
        {"Strength.Label", &PanelTexts::strengthLabel},
        {"Strength.Value", &PanelTexts::strengthValue},
        {"Notice.SettingsCannotBeSaved", &PanelTexts::cannotBeSaved},
        {"Notice.ColorModeNotSaved", &PanelTexts::colorModeNotSaved},
        {"Notice.ChoiceNotSaved", &PanelTexts::choiceNotSaved},
        {"Help.Missing", &PanelTexts::helpMissing},
        {"Help.NoViewer", &PanelTexts::helpNoViewer},
        {"About.Version", &PanelTexts::aboutVersion},
        {"DisplayAccess.NoDevices", &PanelTexts::noI2cDevices},
        {"DisplayAccess.NotPermitted", &PanelTexts::i2cNotPermitted},
    };
    return ReadTexts(file, language, keys);
}

QString DisplayAccessHint(const PanelTexts& texts, DisplayAccess access) {
    switch (access) {
    case DisplayAccess::NoDevices:
        // The two line breaks set the hint off as a paragraph of its own after other text. Usable
        // returns an empty string, so a caller can append the result without a test.
        return QStringLiteral("\n\n") + texts.noI2cDevices;
    case DisplayAccess::NotPermitted:
        return QStringLiteral("\n\n") + texts.i2cNotPermitted;
    case DisplayAccess::Usable:
        break;
    }
    return {};
}

void LocalizeAccessibleNames(const IniFile& file, const QString& language, const TComponentList& components) {
    for (int i = 0; i < components.ComponentCount(); ++i) {
        // The cast gives null both for an empty slot and for a component that is no widget.
        auto* widget = qobject_cast<QWidget*>(components.Components(i));
        // Only widgets that already have an accessible name take part, and that name is also the
        // last fallback.
        if (!widget || widget->accessibleName().isEmpty()) continue;
        const QString key = QStringLiteral("Accessible.") + widget->objectName();
        widget->setAccessibleName(LookUp(file, language, key, widget->accessibleName()));
    }
}
