/*
 * Tests the parsing of single numbers, number lists and hex bytes, and the trimming and comparing
 * of text. The cases fix how strict each parser is: a single number allows no blanks around it, a
 * list allows any run of them. Loops put the text in SCOPED_TRACE, so a failure names its case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "Hex.h"
#include "Numbers.h"
#include "Text.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

TEST(ParseWholeText, TakesOnlyTheWholeTextAsOneNumber) {
    struct Case {
        std::string text;
        ltk::NumberProblem problem;
    };
    for (const Case& c : {Case{"42", ltk::NumberProblem::None}, Case{"-7", ltk::NumberProblem::None},
                          Case{"", ltk::NumberProblem::NotANumber}, Case{" 42", ltk::NumberProblem::NotANumber},
                          Case{"42 ", ltk::NumberProblem::NotANumber}, Case{"+42", ltk::NumberProblem::NotANumber},
                          Case{"42x", ltk::NumberProblem::NotANumber}, Case{"4.5", ltk::NumberProblem::NotANumber},
                          Case{"99999999999", ltk::NumberProblem::OutOfRange}}) {
        SCOPED_TRACE(c.text);
        // 99999999999 is all digits but above 2147483647, the largest int32_t, so it is told apart
        // from text that is no number.
        EXPECT_EQ(ltk::ParseWholeText<int32_t>(c.text).problem, c.problem);
    }
    EXPECT_EQ(ltk::ParseWholeText<int32_t>("-7").value, -7);
    // The C locale's decimal point whatever the user's locale says.
    EXPECT_DOUBLE_EQ(ltk::ParseWholeText<double>("0.25").value, 0.25);
    EXPECT_EQ(ltk::ParseWholeText<double>("0,25").problem, ltk::NumberProblem::NotANumber);
    // One past 65535, the largest uint16_t.
    EXPECT_EQ(ltk::ParseWholeText<uint16_t>("65536").problem, ltk::NumberProblem::OutOfRange);
    // Digits of either case count: 15 * 16 + 14 = 254.
    EXPECT_THAT(ltk::WholeNumber<uint8_t>("fE", 16), Optional(0xFE));
}

TEST(ParseNumberList, AnyBlanksBetweenExactlyTheNumbersAsked) {
    std::array<uint16_t, 3> out{};
    // Tabs count as blanks everywhere: a list written with tabs is no
    // different from one written with spaces.
    for (const std::string text : {"1 2 3", "1\t2\t3", " 1  2\t \t3\t", "\t1 2 3"}) {
        SCOPED_TRACE(text);
        // Cleared each time, so values left by the previous text cannot pass for parsed ones.
        out = {};
        EXPECT_TRUE(ltk::ParseNumberList<uint16_t>(text, out));
        EXPECT_THAT(out, ElementsAre(1, 2, 3));
    }
    for (const std::string text : {"", "1 2", "1 2 3 4", "1,2,3", "1 2 x", "1 2 65536"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ltk::ParseNumberList<uint16_t>(text, out));
    }
}

TEST(Trim, RemovesEveryKindOfBlankAtBothEndsOnly) {
    EXPECT_EQ(ltk::Trim(" \t\r\n\v\fa b\t\r\n"), "a b");
    EXPECT_EQ(ltk::Trim(" \t "), "");
    EXPECT_TRUE(ltk::EqualNoCase("Display0", "dISPLAY0"));
    EXPECT_FALSE(ltk::EqualNoCase("Display0", "Display"));
}

TEST(ParseHexBytes, WholePairsWithTheSeparatorsAskedFor) {
    EXPECT_THAT(ltk::ParseHexBytes("00ff 1A:2b", " :"), Optional(ElementsAre(0x00, 0xFF, 0x1A, 0x2B)));
    // Empty text is a valid list of no bytes, not a failure.
    EXPECT_THAT(ltk::ParseHexBytes("", " "), Optional(ElementsAre()));
    // A split pair, an odd digit, a letter past f, a colon where only the space was allowed, and a
    // prefix.
    for (const std::string text : {"0 1", "012", "0g", "00:11", "0x11"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ltk::ParseHexBytes(text, " "), std::nullopt);
    }
    const std::array<uint8_t, 3> bytes{0x01, 0xFE, 0x0C};
    EXPECT_EQ(ltk::HexBytes(bytes), "01 FE 0C");
}

}  // namespace
