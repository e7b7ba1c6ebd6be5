// DailyWriteBudget in the settings file, and the notice that it was reached
// in each shipped language.
#include <gtest/gtest.h>

#include "GentleChangeLimits.h"
#include "IniFile.h"
#include "QtTestPrinters.h"
#include "StatusTexts.h"
#include "TestFolder.h"
#include "UserSettings.h"
#include "UserSettingsFile.h"

namespace {

// Both ends of the range are tried from each side: 0 and 100000 are taken, -1 and 100001 give the
// fallback. Hexadecimal is read too, 0x64 being 6 * 16 + 4 = 100.
TEST(DailyWriteBudgetSetting, AnUnusableValueReadsAsTheDefaultAndStaysInTheFile) {
    struct Case {
        const char* stored;  // nullptr: no such key
        int budget;
    };
    const int fallback = ltk::DailyWriteBudgetRange.fallback;
    const Case cases[] = {
        {nullptr, fallback}, {"", fallback}, {"abc", fallback},  {"-1", fallback},   {"100001", fallback}, {"0", 0},
        {"400", 400},        {"0x64", 100},  {"100000", 100000}, {"12.5", fallback},
    };
    const TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        QByteArray text = "[CurrentUserSettings]\nColorMode=0\n";
        if (c.stored) text += QByteArray("DailyWriteBudget=") + c.stored + "\n";
        const QString path = folder.Write("UserSettings.ini", text);
        // The temporary UserSettingsFile is gone at the end of this statement, so whatever it
        // might save is on disk before the text is compared.
        EXPECT_EQ(UserSettings::ReadDailyWriteBudget(UserSettingsFile(path)), c.budget);
        EXPECT_EQ(folder.Read("UserSettings.ini"), text);
    }
    {
        UserSettingsFile file(folder.Path("UserSettings.ini"));
        // The last case left 12.5 in the file, so this write has to replace an unusable value. A
        // budget of 0 is a value of its own and must not read back as the fallback.
        UserSettings::WriteDailyWriteBudget(file, 0);
    }  // saved at the latest when the file is let go
    EXPECT_EQ(UserSettings::ReadDailyWriteBudget(UserSettingsFile(folder.Path("UserSettings.ini"))), 0);
    EXPECT_TRUE(folder.Read("UserSettings.ini").contains("DailyWriteBudget=0\n"));
}

TEST(DailyWriteBudgetSetting, TheNoticeSpeaksEachShippedLanguage) {
    const IniFile file(QString::fromUtf8(LTK_SOURCE_DIR) + "/resources/Language.ini");
    const StatusTexts builtIn;
    const struct {
        const char* language;
        const char* named;  // with "Velk VX27" for %1
    } cases[] = {
        {"English",
         "Velk VX27 has had today's budget of color writes: until tomorrow, new colors take effect at once instead of "
         "fading in, to spare its memory."},
        {"繁體中文",
         "Velk VX27 今天的色彩寫入次數已達每日上限：為保護其記憶體，明天之前新的色彩會立即生效，不再漸變。"},
        {"简体中文",
         "Velk VX27 今天的色彩写入次数已达每日上限：为保护其存储器，明天之前新的色彩将立即生效，不再渐变。"},
        {"日本語",
         "Velk VX27 への今日の色の書き込みが 1 "
         "日の上限に達しました。メモリーを保護するため、明日までは新しい色をフェードせずにすぐに反映します。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const StatusTexts texts = ReadStatusTexts(file, QString::fromUtf8(c.language));
        EXPECT_EQ(texts.namedWriteBudgetReached.arg(QStringLiteral("Velk VX27")), QString::fromUtf8(c.named));
        // This text is shown without a display name, so a placeholder left in it would reach the
        // user.
        EXPECT_FALSE(texts.writeBudgetReached.contains(u'%'));
        // The other languages must differ from the built-in text, because a missing key that fell
        // back to it would otherwise go unnoticed. English is left out here since its section has
        // to equal the built-in text, as checked after the loop.
        if (QByteArray(c.language) != "English") {
            EXPECT_NE(texts.writeBudgetReached, builtIn.writeBudgetReached) << "read from the language's own section";
        }
    }
    EXPECT_EQ(ReadStatusTexts(file, "English").writeBudgetReached, builtIn.writeBudgetReached);
}

}  // namespace
