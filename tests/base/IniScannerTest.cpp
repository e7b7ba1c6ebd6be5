#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IniScanner.h"

namespace {

using Kind = ltk::IniScannedLine::Kind;

struct Scanned {
    Kind kind;
    std::string name;
    std::string value;
    bool operator==(const Scanned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scanned& s) {
    return out << int(s.kind) << " '" << s.name << "' '" << s.value << "'";
}

std::vector<Scanned> Scan(std::string_view text, const ltk::IniRules& rules) {
    std::vector<Scanned> lines;
    ltk::IniLineScanner scanner(text, rules);
    ltk::IniScannedLine line;
    while (scanner.Next(line))
        lines.push_back({line.kind, std::string(line.name.In(text)), std::string(line.value.In(text))});
    return lines;
}

// The settings and language files follow the private-profile rules; the
// simulation file is our own, stricter format. Every line on which the two
// differ is here, so that a difference is never an accident.
TEST(IniLineScanner, TheTwoRuleSetsDifferOnlyWhereTheyMeanTo) {
    struct Case {
        std::string line;
        Scanned privateProfile;
        Scanned simulation;
    };
    const Case cases[] = {
        {"#c=x", {Kind::Key, "#c", "x"}, {Kind::Comment, "", ""}},
        {"[S] ; note", {Kind::Section, "S", ""}, {Kind::Other, "", ""}},
        {"[S", {Kind::Section, "S", ""}, {Kind::Other, "", ""}},
        {"[ ]", {Kind::Section, "", ""}, {Kind::Other, "", ""}},
        // The same under both.
        {"  [ S ]  ", {Kind::Section, "S", ""}, {Kind::Section, "S", ""}},
        {" ; k=v", {Kind::Comment, "", ""}, {Kind::Comment, "", ""}},
        {"\t k \t=  a=b \t", {Kind::Key, "k", "a=b"}, {Kind::Key, "k", "a=b"}},
        {"=v", {Kind::Key, "", "v"}, {Kind::Key, "", "v"}},
        {"k=", {Kind::Key, "k", ""}, {Kind::Key, "k", ""}},
        {"junk", {Kind::Other, "", ""}, {Kind::Other, "", ""}},
        {" \t ", {Kind::Blank, "", ""}, {Kind::Blank, "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Scan(c.line, ltk::PrivateProfileRules), std::vector{c.privateProfile});
        EXPECT_EQ(Scan(c.line, ltk::SimulationFileRules), std::vector{c.simulation});
    }
    // Of a key given twice, the settings reader takes the first value (as
    // other private-profile readers do), the simulation reader the last (a
    // line added at the end of the file wins).
    EXPECT_TRUE(ltk::PrivateProfileRules.firstValueWins);
    EXPECT_FALSE(ltk::SimulationFileRules.firstValueWins);
}

TEST(IniLineScanner, LineEndsByteOrderMarkAndOffsets) {
    const std::string text = "\xEF\xBB\xBFk=v\r\n\r\nlast=1";
    ltk::IniLineScanner scanner(text, ltk::PrivateProfileRules);
    ltk::IniScannedLine line;
    ASSERT_TRUE(scanner.Next(line));
    EXPECT_EQ(line.kind, Kind::Key);
    EXPECT_EQ(line.name.In(text), "k");
    EXPECT_EQ(line.begin, 0u);
    EXPECT_EQ(line.contentEnd, 6u);
    EXPECT_EQ(line.end, 8u);
    ASSERT_TRUE(scanner.Next(line));
    EXPECT_EQ(line.kind, Kind::Blank);
    ASSERT_TRUE(scanner.Next(line));
    EXPECT_EQ(line.value.In(text), "1");
    EXPECT_EQ(line.end, text.size());
    EXPECT_FALSE(scanner.Next(line));
    // A mark anywhere else is part of the text.
    EXPECT_EQ(Scan("k=1\n\xEF\xBB\xBFj=2", ltk::PrivateProfileRules)[1].name, "\xEF\xBB\xBFj");
}

}  // namespace
