// The owner-drawn tabs of the panel, checked on rendered pixels.
#include <QAbstractItemView>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "BrandColour.h"
#include "FrameTestFixture.h"

namespace {

// Checks what the panel paints by grabbing widgets into images and comparing pixel colours. InkBox
// finds where a caption's pixels lie, so centring can be tested without knowing the letter shapes.
// Two tests also call the tab drawing handler directly, on a canvas and rectangle of their own.
// The font test reads the process's memory map instead of pixels, so it depends on what ran
// earlier in the same process.
const QColor kPurple(ltk::BrandPurple.red, ltk::BrandPurple.green, ltk::BrandPurple.blue);

// The bounding box of the pixels of `ink` colour (within a tolerance) in `area`.
QRect InkBox(const QImage& image, const QRect& area, const QColor& ink) {
    // Uniting a null rectangle with a pixel gives that pixel, so the first match starts the box.
    // Without a match the result stays null, and isEmpty() tells the caller so.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be off by up to 39, which takes in nearly solid pixels of smoothed
            // letters and leaves out the paler ones.
            if (std::abs(c.red() - ink.red()) < 40 && std::abs(c.green() - ink.green()) < 40 &&
                std::abs(c.blue() - ink.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

using TabAppearanceTest = FrameTest;

// Whether a font file whose name holds `part` is open (FreeType maps it).
bool FontFileMapped(const QByteArray& part) {
    // Linux lists the files mapped into the process here. If the list cannot be opened, the answer
    // is false.
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

TEST_F(TabAppearanceTest, TheActiveTabIsPurpleWithWhiteCentredTextAndSwapsWithTheSelection) {
    TLumenToneKeeperFrame& panel = Start();
    QTabBar* tabs = panel.LumenToneKeeperPageControl->TabBar();
    ASSERT_EQ(tabs->tabRect(0), QRect(0, 0, 200, 40));
    ASSERT_EQ(tabs->tabRect(1), QRect(200, 0, 200, 40));

    for (int active : {0, 1}) {
        panel.LumenToneKeeperPageControl->SetActivePageIndex(active);
        const QImage image = tabs->grab().toImage();
        for (int tab : {0, 1}) {
            const QRect rect = tabs->tabRect(tab);
            const QColor fill = tab == active ? kPurple : QColor(Qt::white);
            const QColor text = tab == active ? QColor(Qt::white) : kPurple;
            EXPECT_EQ(image.pixelColor(rect.left() + 2, rect.top() + 2), fill) << "tab " << tab;
            EXPECT_EQ(image.pixelColor(rect.right() - 2, rect.bottom() - 2), fill) << "tab " << tab;
            // The outermost pixel on each side is left out, so an edge line in the text colour
            // could not stretch the box.
            const QRect ink = InkBox(image, rect.adjusted(1, 1, -1, -1), text);
            ASSERT_FALSE(ink.isEmpty()) << "tab " << tab << " shows no caption";
            EXPECT_NEAR(ink.center().x(), rect.center().x(), 3) << "tab " << tab;
            // Ascenders and descenders shift the ink within its line, hence 6 pixels of tolerance
            // here against 3 across.
            EXPECT_NEAR(ink.center().y(), rect.center().y(), 6) << "tab " << tab;
            EXPECT_GT(ink.width(), 40) << "tab " << tab;
        }
    }
    // Bold 10 pt, whatever font the page control has.
    QImage canvasImage(10, 10, QImage::Format_RGB32);
    QPainter painter(&canvasImage);
    TCanvas canvas(painter, panel.LumenToneKeeperPageControl->font());
    panel.LumenToneKeeperPageControlDrawTab(panel.LumenToneKeeperPageControl, canvas, 0, QRect(0, 0, 10, 10), true);
    EXPECT_EQ(canvas.Font.pointSize(), 10);
    EXPECT_TRUE(canvas.Font.bold());
}

TEST_F(TabAppearanceTest, ACaptionWiderThanTheTabIsCentredAndStartsLeftOfIt) {
    TLumenToneKeeperFrame& panel = Start();
    panel.ColorModeTabSheet->SetCaption("A caption far too long for a tab of two hundred pixels");
    // The tab is drawn at x 300 to 499, which leaves 300 pixels on either side for the caption to
    // run over. Its middle is 300 + 200 / 2 = 400.
    QImage image(800, 40, QImage::Format_RGB32);
    // Black is neither the caption's white nor the fill, so unpainted pixels do not count as ink.
    image.fill(Qt::black);
    {
        // The painter lives in its own block so that it has finished before the image is read.
        QPainter painter(&image);
        TCanvas canvas(painter, panel.LumenToneKeeperPageControl->font());
        panel.LumenToneKeeperPageControlDrawTab(panel.LumenToneKeeperPageControl, canvas, 0, QRect(300, 0, 200, 40),
                                                true);
    }
    const QRect ink = InkBox(image, image.rect(), Qt::white);
    EXPECT_LT(ink.left(), 300);
    EXPECT_GT(ink.right(), 500);
    EXPECT_NEAR(ink.center().x(), 400, 3);
    EXPECT_EQ(image.pixelColor(310, 2), kPurple);
}

TEST_F(TabAppearanceTest, ALanguageChangeShowsInTheTabs) {
    TLumenToneKeeperFrame& panel = Start();
    panel.LanguageComboBox->SetItemIndex(3);
    // An index set from code raises no change event, so the signal is emitted by hand to stand for
    // the user's pick.
    panel.LanguageComboBox->activated(3);
    EXPECT_EQ(panel.LumenToneKeeperPageControl->TabBar()->tabText(0), QString("カラーモード"));
    EXPECT_EQ(panel.ColorModeTabSheet->Caption(), QString("カラーモード"));
}

TEST_F(TabAppearanceTest, TheOtherLanguagesFontLoadsOnlyOnceTheirNamesAreShown) {
    if (!QFontDatabase::families().contains("Noto Sans CJK JP"))
        GTEST_SKIP() << "no CJK font installed (fonts-noto-cjk)";
    // With the file already mapped, the check on the closed list below would fail whatever this
    // panel does.
    if (FontFileMapped("NotoSansCJK")) GTEST_SKIP() << "an earlier test of this process loaded the CJK font";
    TLumenToneKeeperFrame& panel = Start();
    panel.LumenToneKeeperPageControl->SetActivePageIndex(1);  // the System tab, with the language list
    (void)panel.grab();
    EXPECT_FALSE(FontFileMapped("NotoSansCJK")) << "loaded for names in a closed list";
    // Grabbing the opened list makes it paint its names, and only then is their font needed.
    panel.LanguageComboBox->showPopup();
    (void)panel.LanguageComboBox->view()->grab();
    EXPECT_TRUE(FontFileMapped("NotoSansCJK")) << "the open list shows them";
    panel.LanguageComboBox->hidePopup();
}

TEST_F(TabAppearanceTest, TheSplitterRunsUnderTheTabs) {
    TLumenToneKeeperFrame& panel = Start();
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 42), QColor(0x9B, 0x25, 0xFE));
    // The two tabs are 400 pixels wide together, so this point shows the line going on to the
    // right of them.
    EXPECT_EQ(image.pixelColor(680, 43), QColor(0x9B, 0x25, 0xFE));
}

}  // namespace
