// The control panel's controls with their design values and event bindings.
#include <QAbstractItemView>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "BrandColour.h"
#include "Graphics.h"
#include "LumenToneKeeperFrameUnit.h"

namespace {

// Gives every row of a list the size of its first row.
class FirstRowSizeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A view asks the delegate for each row's size through this. Views do not own their delegate,
    // so an instance needs a parent that deletes it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // siblingAtRow keeps the column and changes the row alone, so the base class measures the
        // first row's text and font. A longer text further down does not widen its row.
        return QStyledItemDelegate::sizeHint(option, index.siblingAtRow(0));
    }
};

constexpr int kFrameWidth = 695;
constexpr int kFrameHeight = 417;
constexpr int kTabWidth = 200;
constexpr int kTabHeight = 40;
constexpr int kColorModePanelWidth = 288;
// What the tab strip leaves of the frame: 417 - 40 = 377. The panels that fill a page take this
// height, so a change of frame or tab height carries through to them.
constexpr int kPageHeight = kFrameHeight - kTabHeight;

// A TColor holds blue in its high byte and red in its low one, as Bgr() yields: 0xFE259B is red
// 0x9B, green 0x25, blue 0xFE. White and the grey 0x222222 read the same in either order. ToQColor
// is needed wherever Qt takes the colour.
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kSeparatorColor = 0x222222;
constexpr TColor kPurple = ltk::BrandPurple.Bgr();
constexpr TColor kSplitterColor = 0xFE259B;

// Sets both text roles, since labels paint with WindowText while entry and list widgets paint with
// Text; one helper then serves either kind. The other roles of the widget's palette stay as they
// were.
void SetFontColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    palette.setColor(QPalette::Text, ToQColor(color));
    widget->setPalette(palette);
}

void SetBold(QWidget* widget, int pixelSize = 0) {
    QFont font = widget->font();
    font.setBold(true);
    // QFont takes only pixel sizes above zero, so the default of 0 means that the widget keeps the
    // size it has.
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    widget->setFont(font);
}

void SetBackground(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
    // A plain child widget lets its parent show through. Without this flag the palette's Window
    // colour would be set but not painted.
    widget->setAutoFillBackground(true);
}

// The product picture: a monitor with a light sensor under a soft light,
// drawn on a 386 x 306 plan straight at the size it is shown (`size`), so no
// larger copy is kept beside the shown one.
QPixmap ProductPicture(QSize size) {
    QPixmap picture(size);
    // A new QPixmap starts with undefined content. The area around the monitor and its stand must
    // be cleared, so that what lies behind the picture shows there.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the coordinates and pen widths are in plan units. At 193 x 153 both factors are
    // 0.5, so the 10-unit frame line comes out 5 pixels wide. A size of other proportions would
    // stretch the drawing.
    painter.scale(size.width() / 386.0, size.height() / 306.0);
    QLinearGradient screen(0, 0, 386, 230);
    screen.setColorAt(0, QColor(255, 214, 150));
    screen.setColorAt(0.5, QColor(250, 250, 250));
    screen.setColorAt(1, QColor(150, 190, 255));
    painter.setPen(QPen(QColor(40, 40, 40), 10));
    painter.setBrush(screen);
    // The pen is centred on the rectangle's edge, 5 units to either side: the frame reaches from 5
    // to 381 across and from 5 to 235 down, inside the plan.
    painter.drawRoundedRect(QRectF(10, 10, 366, 220), 12, 12);
    // The shapes that follow are filled without an outline; with the 10-unit pen still set, the
    // sensor dot of radius 4 would vanish under its own border.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(kPurple));
    painter.drawEllipse(QPointF(193, 222), 4, 4);
    painter.setBrush(QColor(60, 60, 60));
    QPainterPath stand;
    // The stand begins at 235, where the frame's outer edge ends. Its trapezium, the foot and the
    // sensor dot are centred on 193, half the plan's width; the foot starts at 284, two units
    // above the stand's end, so no gap shows between them.
    stand.moveTo(170, 235);
    stand.lineTo(216, 235);
    stand.lineTo(232, 286);
    stand.lineTo(154, 286);
    stand.closeSubpath();
    painter.drawPath(stand);
    painter.drawRoundedRect(QRectF(110, 284, 166, 14), 6, 6);
    return picture;
}

QPixmap SplitterPicture() {
    // The size is that of SplitterImage in CreateSystemTab, so the line needs no scaling. The
    // gradient covers every pixel, which is why no fill comes first.
    QPixmap picture(500, 2);
    QPainter painter(&picture);
    QLinearGradient line(0, 0, 500, 0);
    line.setColorAt(0, ToQColor(kPurple));
    line.setColorAt(1, ToQColor(kSplitterColor));
    painter.fillRect(picture.rect(), line);
    return picture;
}

}  // namespace

// Turns a member function into the callback that the controls store, with the sender passed
// through. The callback holds a bare pointer to the frame, so it must not be called once the frame
// is gone.
TNotifyEvent TLumenToneKeeperFrame::Handler(void (TLumenToneKeeperFrame::*member)(QObject*)) {
    return [this, member](QObject* sender) { (this->*member)(sender); };
}

// Builds the controls from the outside in: a parent has to exist before its children, so the outer
// page control comes before the tabs. Start values are set along the way, while events wait for
// BindDesignEvents.
void TLumenToneKeeperFrame::CreateControls() {
    resize(kFrameWidth, kFrameHeight);
    // Controls are registered here under their component names, and Add hands back the pointer
    // kept in the member. The language walk goes by these components, so a control made without
    // Add is left out of it.
    TComponentList& c = Components;

    LumenToneKeeperPageControl = c.Add(new TPageControl(this), "LumenToneKeeperPageControl");
    LumenToneKeeperPageControl->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    LumenToneKeeperPageControl->SetTabSize(kTabWidth, kTabHeight);
    // The tabs are painted by the OnDrawTab callback, which BindDesignEvents sets.
    LumenToneKeeperPageControl->SetOwnerDraw(true);
    LumenToneKeeperPageControl->setFocusPolicy(Qt::NoFocus);
    QFont tabFont(QStringLiteral("Tahoma"));
    // A size in pixels keeps the captions in proportion to the tabs, whose 200 x 40 is in pixels
    // too.
    tabFont.setPixelSize(13);
    LumenToneKeeperPageControl->setFont(tabFont);

    CreateColorModeTab();
    CreateSystemTab();
    CreateKeptDisplaysPicker();

    SplitterPanel = c.Add(new TPanel(this), "SplitterPanel");
    SplitterPanel->setGeometry(0, 41, kFrameWidth, 3);
    SplitterPanel->SetColor(kSplitterColor);
    // The page control fills the whole frame, so this line is seen only while it is stacked above
    // it. It covers rows 41 to 43, just under the 40-pixel tabs.
    SplitterPanel->raise();

    AutoChangeColorStartTimer = c.Add(new TTimer(this), "AutoChangeColorStartTimer");
    AutoChangeColorStartTimer->SetInterval(200);
    // The timer is made stopped: no tick can come while the controls are still being built and its
    // handler is not yet bound.
    AutoChangeColorStartTimer->SetEnabled(false);

    CreateGentleChangeControls();
}

// The "Color Mode" tab: the mode choice on the left, one page per mode on
// the right, and the diagnostics page among them.
void TLumenToneKeeperFrame::CreateColorModeTab() {
    TComponentList& c = Components;

    ColorModeTabSheet = c.Add(new TTabSheet(LumenToneKeeperPageControl), "ColorModeTabSheet");
    ColorModeTabSheet->SetCaption(QStringLiteral("Color Mode"));
    LumenToneKeeperPageControl->AddPage(ColorModeTabSheet);

    ColorModePanel = c.Add(new TPanel(ColorModeTabSheet), "ColorModePanel");
    ColorModePanel->setGeometry(0, 0, kColorModePanelWidth, kPageHeight);

    ColorChangeRadioGroup = c.Add(new TRadioGroup(ColorModePanel), "ColorChangeRadioGroup");
    // 24 + 240 leaves a margin of 24 on the right of the 288-pixel panel as well. The track bar
    // below keeps to the same two edges.
    ColorChangeRadioGroup->setGeometry(24, 24, 240, 130);
    ColorChangeRadioGroup->SetItems(
        {QStringLiteral("Auto-change Color"), QStringLiteral("Manual-change Color"), QStringLiteral("Disable")});
    // The automatic mode is the design's choice, and the page that describes it is the first one
    // added below. The pages follow the order of these items (automatic 0, manual 1, disabled 2);
    // the diagnostics page comes after them and has no item here.
    ColorChangeRadioGroup->SetItemIndex(0);
    SetBackground(ColorChangeRadioGroup, kWhite);
    // Controls without a caption or label of their own get a name for screen
    // readers; the language file gives it in each language.
    ColorChangeRadioGroup->setAccessibleName(QStringLiteral("Color mode"));

    BrightnessTrackBar = c.Add(new TTrackBar(ColorModePanel), "BrightnessTrackBar");
    BrightnessTrackBar->setGeometry(24, 170, 240, 30);
    BrightnessTrackBar->setRange(0, 255);
    // Hidden by design, yet placed and bound to its handler like the visible controls.
    BrightnessTrackBar->setVisible(false);
    BrightnessTrackBar->setAccessibleName(QStringLiteral("Brightness"));

    ColorModeMemoPageControl = c.Add(new TPageControl(ColorModeTabSheet), "ColorModeMemoPageControl");
    ColorModeMemoPageControl->setGeometry(kColorModePanelWidth, 0, kFrameWidth - kColorModePanelWidth, kPageHeight);
    // Without tabs the user cannot turn these pages by hand; the program has to choose the one
    // shown. The sheets' captions, which repeat their component names, are therefore not on
    // screen.
    ColorModeMemoPageControl->SetShowTabs(false);

    AutoChangeColorTabSheet = c.Add(new TTabSheet(ColorModeMemoPageControl), "AutoChangeColorTabSheet");
    AutoChangeColorTabSheet->SetCaption(QStringLiteral("AutoChangeColorTabSheet"));
    ColorModeMemoPageControl->AddPage(AutoChangeColorTabSheet);
    Panel1 = c.Add(new TPanel(AutoChangeColorTabSheet), "Panel1");
    Panel1->setGeometry(0, 24, 2, 191);
    Panel1->SetColor(kSeparatorColor);
    ColorModeMemo = c.Add(new TMemo(AutoChangeColorTabSheet), "ColorModeMemo");
    ColorModeMemo->setGeometry(20, 24, 370, 210);
    ColorModeMemo->setReadOnly(true);
    ColorModeMemo->SetBorder(false);
    SetBold(ColorModeMemo);
    // The text is broken by hand to fit the memo's 370 pixels: the first line ends in "Manual-"
    // and the second goes on with "change". A changed wording has to be split anew.
    ColorModeMemo->SetLines({QStringLiteral("After Auto-change color function is on, the Manual-"),
                             QStringLiteral("change color function will be off and will use ambient "),
                             QStringLiteral("light sensor of Monitor to detect ambient light. "), QString(),
                             QStringLiteral("It will automatically detect the ambient light situation "),
                             QStringLiteral("and keep the color performance the same under "),
                             QStringLiteral("different situation. ")});
    ColorModeMemo->setAccessibleName(QStringLiteral("Description"));

    ManualChangeTabSheet = c.Add(new TTabSheet(ColorModeMemoPageControl), "ManualChangeTabSheet");
    ManualChangeTabSheet->SetCaption(QStringLiteral("ManualChangeTabSheet"));
    ColorModeMemoPageControl->AddPage(ManualChangeTabSheet);
    Panel2 = c.Add(new TPanel(ManualChangeTabSheet), "Panel2");
    Panel2->setGeometry(0, 24, 2, 191);
    Panel2->SetColor(kSeparatorColor);
    ManualChangePanel = c.Add(new TPanel(ManualChangeTabSheet), "ManualChangePanel");
    // Starts right of the 2-pixel separator and takes the rest of the page: 695 - 288 - 2 = 405.
    // Positions inside the panel are thus 2 pixels further right on the page.
    ManualChangePanel->setGeometry(2, 0, kFrameWidth - kColorModePanelWidth - 2, kPageHeight);
    ColorTempAmbientLightLabel = c.Add(new TLabel(ManualChangePanel), "ColorTempAmbientLightLabel");
    ColorTempAmbientLightLabel->setGeometry(20, 24, 370, 22);
    ColorTempAmbientLightLabel->SetCaption(QStringLiteral("Color temperature / Ambient Light"));
    SetBold(ColorTempAmbientLightLabel);
    SetFontColor(ColorTempAmbientLightLabel, kPurple);

    // These arrays run in step, one entry per preset row. The names here are the short texts shown
    // in the lists, while luxWords is spelled with a space for screen readers.
    const QString luxNames[3] = {QStringLiteral("1Lux"), QStringLiteral("64Lux"), QStringLiteral("350Lux")};
    const char* boxNames[3] = {"Lux1CheckBox", "Lux64CheckBox", "Lux350CheckBox"};
    const char* listNames[3] = {"Lux1ComboBox", "Lux64ComboBox", "Lux350ComboBox"};
    const QString luxWords[3] = {QStringLiteral("1 lux"), QStringLiteral("64 lux"), QStringLiteral("350 lux")};
    // Addresses of the frame's own member pointers, so that the loop can store each new control in
    // its member.
    TCheckBox** boxes[3] = {&Lux1CheckBox, &Lux64CheckBox, &Lux350CheckBox};
    TComboBox** lists[3] = {&Lux1ComboBox, &Lux64ComboBox, &Lux350ComboBox};
    for (int row = 0; row < 3; ++row) {
        // The rows lie 44 pixels apart, at 64, 108 and 152. Each holds a check box without a
        // caption, hence its accessible name, and beside it the list of light sources, set to the
        // first one, A.
        const int y = 64 + row * 44;
        *boxes[row] = c.Add(new TCheckBox(ManualChangePanel), boxNames[row]);
        (*boxes[row])->setGeometry(20, y, 24, 26);
        (*boxes[row])->setAccessibleName(QStringLiteral("Use the %1 preset").arg(luxWords[row]));
        *lists[row] = c.Add(new TComboBox(ManualChangePanel, TComboBoxStyle::csDropDownList), listNames[row]);
        (*lists[row])->setGeometry(50, y, 200, 26);
        (*lists[row])
            ->SetItems({luxNames[row] + QStringLiteral(" / A"), luxNames[row] + QStringLiteral(" / D50"),
                        luxNames[row] + QStringLiteral(" / D65")});
        (*lists[row])->SetItemIndex(0);
        (*lists[row])->setAccessibleName(QStringLiteral("Color temperature at %1").arg(luxWords[row]));
    }
    // The 350 lux preset is the one ticked by design. The click handler is not bound yet, so this
    // tick does not run it.
    Lux350CheckBox->SetChecked(true);

    DisableTabSheet = c.Add(new TTabSheet(ColorModeMemoPageControl), "DisableTabSheet");
    DisableTabSheet->SetCaption(QStringLiteral("DisableTabSheet"));
    ColorModeMemoPageControl->AddPage(DisableTabSheet);

    CreateDiagnosticsPage();
}

// The hidden diagnostics page: the light values, the Get button with its
// gain lines, the display's identity and the debounce settings.
void TLumenToneKeeperFrame::CreateDiagnosticsPage() {
    TComponentList& c = Components;

    DebugTabSheet = c.Add(new TTabSheet(ColorModeMemoPageControl), "DebugTabSheet");
    DebugTabSheet->SetCaption(QStringLiteral("DebugTabSheet"));
    ColorModeMemoPageControl->AddPage(DebugTabSheet);
    // One row of the table below: the member to fill, the component name, the label, the start
    // text and whether the user may type in it.
    struct EditDesign {
        TLabeledEdit** edit;
        const char* name;
        const char* label;
        const char* text;
        bool readOnly;
    };
    // The order of the rows sets the place of each edit, five to a column, so a row put in between
    // moves those after it. The four identity fields start empty and read-only. The last three
    // start at 5, 3 and 10, the same numbers as the change percentage, the steady turns and the
    // low-light white count in KeptDisplayRules.cpp, which takes them from its own constants.
    const EditDesign edits[] = {
        {&GivenRLabeledEdit, "GivenRLabeledEdit", "R", "1436", false},
        {&GivenGLabeledEdit, "GivenGLabeledEdit", "G", "1249", false},
        {&GivenBLabeledEdit, "GivenBLabeledEdit", "B", "677", false},
        {&GivenWLabeledEdit, "GivenWLabeledEdit", "White", "200", false},
        {&GivenLuminanceLabeledEdit, "GivenLuminanceLabeledEdit", "Luminance", "254", false},
        {&DigitalRLabeledEdit, "DigitalRLabeledEdit", "Test R", "255", false},
        {&DigitalGLabeledEdit, "DigitalGLabeledEdit", "Test G", "255", false},
        {&DigitalBLabeledEdit, "DigitalBLabeledEdit", "Test B", "255", false},
        {&ManufactureLabeledEdit, "ManufactureLabeledEdit", "Manufacture", "", true},
        {&ProductCodeLabeledEdit, "ProductCodeLabeledEdit", "Product Code", "", true},
        {&MonitorNameLabeledEdit, "MonitorNameLabeledEdit", "Monitor Name", "", true},
        {&SerialNumberLabeledEdit, "SerialNumberLabeledEdit", "Serial Number", "", true},
        {&DebounceThresholdLabeledEdit, "DebounceThresholdLabeledEdit", "Debounce (%)", "5", false},
        {&DebounceTimesLabeledEdit, "DebounceTimesLabeledEdit", "Debounce Times", "3", false},
        {&LowBoundLuminanceLabeledEdit, "LowBoundLuminanceLabeledEdit", "Low Bound Lux", "10", false},
    };
    int index = 0;
    for (const EditDesign& design : edits) {
        // Index 5 is the first edit of the second column. Qt's default Tab order follows creation,
        // so making the button and the memo at this point puts them between Luminance and Test R
        // for the keyboard.
        if (index == 5) {
            // The button and the gain lines sit under the five light values.
            GetRGBGainButton = c.Add(new TButton(DebugTabSheet), "GetRGBGainButton");
            GetRGBGainButton->SetCaption(QStringLiteral("Get"));
            GetRGBGainButton->setGeometry(10, 250, 80, 26);
            ResultSettingMemo = c.Add(new TMemo(DebugTabSheet), "ResultSettingMemo");
            ResultSettingMemo->setGeometry(100, 250, 295, 110);
        }
        TLabeledEdit* edit = c.Add(new TLabeledEdit(DebugTabSheet), design.name);
        // The quotient is the column and the remainder the row: index 7 (Test B) gives column 1,
        // row 2, so x = 140 and y = 102. The fifth row ends at 194 + 42 = 236, above the button at
        // 250.
        edit->setGeometry(10 + (index / 5) * 130, 10 + (index % 5) * 46, 120, 42);
        edit->EditLabel()->setText(QString::fromUtf8(design.label));
        edit->SetText(QString::fromUtf8(design.text));
        edit->SetReadOnly(design.readOnly);
        *design.edit = edit;
        ++index;
    }
}

// The "System" tab: language, start at login, updates, help and the about box.
void TLumenToneKeeperFrame::CreateSystemTab() {
    TComponentList& c = Components;

    SystemTabSheet = c.Add(new TTabSheet(LumenToneKeeperPageControl), "SystemTabSheet");
    SystemTabSheet->SetCaption(QStringLiteral("System"));
    LumenToneKeeperPageControl->AddPage(SystemTabSheet);
    SystemPanel = c.Add(new TPanel(SystemTabSheet), "SystemPanel");
    SystemPanel->setGeometry(0, 0, kFrameWidth, kPageHeight);

    SelectLanguageLabel = c.Add(new TLabel(SystemPanel), "SelectLanguageLabel");
    SelectLanguageLabel->setGeometry(30, 26, 170, 22);
    SelectLanguageLabel->SetCaption(QStringLiteral("Select Language:"));
    LanguageComboBox = c.Add(new TComboBox(SystemPanel, TComboBoxStyle::csDropDownList), "LanguageComboBox");
    LanguageComboBox->setGeometry(210, 24, 180, 26);
    SelectLanguageLabel->setBuddy(LanguageComboBox);  // the label names the list
    // Every font change lays out the list's rows. Measured on the first name
    // ("English") alone, they leave the fonts of the other languages' names
    // unloaded until the list is shown.
    LanguageComboBox->view()->setItemDelegate(new FirstRowSizeDelegate(LanguageComboBox));
    // Each language is named in its own script. The first entry also gives the size of every row
    // through the delegate, so putting another name first would change the measuring and load that
    // name's font early.
    LanguageComboBox->SetItems(
        {QStringLiteral("English"), QStringLiteral("繁體中文"), QStringLiteral("简体中文"), QStringLiteral("日本語")});
    LanguageComboBox->SetText(QStringLiteral("English"));
    AutoStartCheckBox = c.Add(new TCheckBox(SystemPanel), "AutoStartCheckBox");
    AutoStartCheckBox->setGeometry(30, 64, 630, 26);
    AutoStartCheckBox->SetCaption(QStringLiteral("Start Lumen Tone Keeper when I start Windows"));
    CheckForUpdateButton = c.Add(new TButton(SystemPanel), "CheckForUpdateButton");
    CheckForUpdateButton->setGeometry(420, 24, 130, 28);
    CheckForUpdateButton->SetCaption(QStringLiteral("Check for updates"));
    // This button and Help start hidden but get their places and click handlers all the same.
    CheckForUpdateButton->setVisible(false);
    HelpButton = c.Add(new TButton(SystemPanel), "HelpButton");
    HelpButton->setGeometry(560, 24, 100, 28);
    HelpButton->SetCaption(QStringLiteral("Help"));
    HelpButton->setVisible(false);
    SplitterImage = c.Add(new TImage(SystemPanel), "SplitterImage");
    // The same 500 x 2 as the picture that SplitterPicture draws; change both together.
    SplitterImage->setGeometry(30, 106, 500, 2);
    SplitterImage->SetPicture(SplitterPicture(), false);
    TitleAboutLumenToneKeeperLabel = c.Add(new TLabel(SystemPanel), "TitleAboutLumenToneKeeperLabel");
    TitleAboutLumenToneKeeperLabel->setGeometry(30, 120, 500, 26);
    TitleAboutLumenToneKeeperLabel->SetCaption(QStringLiteral("About Lumen Tone Keeper"));
    SetBold(TitleAboutLumenToneKeeperLabel, 16);
    ADImage = c.Add(new TImage(SystemPanel), "ADImage");
    ADImage->setGeometry(30, 156, 193, 153);
    // The picture is drawn at the image's current size, so setGeometry has to come first; before
    // it, size() would give the widget's default and not 193 x 153.
    ADImage->SetPicture(ProductPicture(ADImage->size()), true);
    // The product picture is named; the splitter line, a mere ornament, is
    // left out of the accessible tree for want of a name.
    ADImage->setAccessibleName(QStringLiteral("A Velk monitor with its ambient light sensor"));
    AboutLumenToneKeeperMemo = c.Add(new TMemo(SystemPanel), "AboutLumenToneKeeperMemo");
    // Ends at 156 + 70 = 226, exactly where the version label begins.
    AboutLumenToneKeeperMemo->setGeometry(240, 156, 430, 70);
    AboutLumenToneKeeperMemo->setReadOnly(true);
    AboutLumenToneKeeperMemo->SetBorder(false);
    AboutLumenToneKeeperMemo->SetLines(
        {QStringLiteral("Copyright (C) 2014 Velk Display Corporation. All rights reserved.")});
    AboutLumenToneKeeperMemo->setAccessibleName(QStringLiteral("Copyright"));
    // The program's version under the maker's notice; not a designed
    // component, so the language walk leaves it to UpdateInterfaceByLanguage.
    AboutVersionLabel = new TLabel(SystemPanel);
    // The label does not pass through Components, so its object name is given here directly.
    AboutVersionLabel->setObjectName(QStringLiteral("AboutVersionLabel"));
    AboutVersionLabel->setGeometry(240, 226, 430, 22);
    InformationMemo = c.Add(new TMemo(SystemPanel), "InformationMemo");
    InformationMemo->setGeometry(240, 236, 430, 80);
    // Long lines stay whole and are reached by scrolling sideways.
    InformationMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    InformationMemo->setVisible(false);
}

// Connects the controls to the frame's methods. It dereferences the controls' pointers, so
// CreateControls must have run. Binding last also means that the start values set there, such as
// the chosen mode or the ticked preset, do not run these handlers.
void TLumenToneKeeperFrame::BindDesignEvents() {
    // The drawing callback takes five arguments instead of a lone sender, so Handler does not fit
    // and the call is passed on by a lambda of its own.
    LumenToneKeeperPageControl->OnDrawTab = [this](TPageControl* control, TCanvas& canvas, int tab, const QRect& rect,
                                                   bool active) {
        LumenToneKeeperPageControlDrawTab(control, canvas, tab, rect, active);
    };
    ColorChangeRadioGroup->OnClick = Handler(&TLumenToneKeeperFrame::ColorChangeRadioGroupClick);
    BrightnessTrackBar->OnChange = Handler(&TLumenToneKeeperFrame::BrightnessTrackBarChange);
    // The three check boxes share one method; the sender that Handler passes on lets it tell them
    // apart. The lists below have a method each.
    Lux1CheckBox->OnClick = Handler(&TLumenToneKeeperFrame::ManualChangeColorCheckBoxClick);
    Lux64CheckBox->OnClick = Handler(&TLumenToneKeeperFrame::ManualChangeColorCheckBoxClick);
    Lux350CheckBox->OnClick = Handler(&TLumenToneKeeperFrame::ManualChangeColorCheckBoxClick);
    Lux1ComboBox->OnChange = Handler(&TLumenToneKeeperFrame::Lux1ComboBoxChange);
    Lux64ComboBox->OnChange = Handler(&TLumenToneKeeperFrame::Lux64ComboBoxChange);
    Lux350ComboBox->OnChange = Handler(&TLumenToneKeeperFrame::Lux350ComboBoxChange);
    GetRGBGainButton->OnClick = Handler(&TLumenToneKeeperFrame::GetRGBGainButtonClick);
    LanguageComboBox->OnChange = Handler(&TLumenToneKeeperFrame::LanguageComboBoxChange);
    AutoStartCheckBox->OnClick = Handler(&TLumenToneKeeperFrame::AutoStartCheckBoxClick);
    CheckForUpdateButton->OnClick = Handler(&TLumenToneKeeperFrame::CheckForUpdateButtonClick);
    HelpButton->OnClick = Handler(&TLumenToneKeeperFrame::HelpButtonClick);
    // Binding does not start the timer: it stays stopped, as CreateControls left it, until it is
    // enabled.
    AutoChangeColorStartTimer->OnTimer = Handler(&TLumenToneKeeperFrame::AutoChangeColorStartTimerTimer);
}
