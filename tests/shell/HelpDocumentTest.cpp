/*
 * Checks how the name of a guide becomes the paths where it may be found, on strings alone, so no
 * file has to exist. HelpDocumentPath joins one folder and a plain name or refuses the name;
 * HelpDocumentPlaces gives the ordered list of candidates for the current directory and the
 * program folder.
 */
#include <gtest/gtest.h>

#include "HelpDocument.h"

namespace {

struct HelpCase {
    const char* name;
    const char* expected;  // nullptr: nothing is opened
};

TEST(HelpDocumentPath, PlainNamesOpenUnderTheCurrentDirectorysHelpFolder) {
    const QString cwd = QStringLiteral("/home/user/start here");
    // Two dots are refused as a whole name but allowed inside one, as in a..b.pdf. A backslash is
    // refused like a slash, and an empty name gives the Help folder itself.
    const HelpCase cases[] = {
        {"Lumen_Tone_Keeper_UG-en.pdf", "/home/user/start here/Help/Lumen_Tone_Keeper_UG-en.pdf"},
        {"UG ja (2014).pdf", "/home/user/start here/Help/UG ja (2014).pdf"},
        {"-rf.pdf", "/home/user/start here/Help/-rf.pdf"},
        {"a..b.pdf", "/home/user/start here/Help/a..b.pdf"},
        {"", "/home/user/start here/Help"},
        {"..", nullptr},
        {".", nullptr},
        {"../secret.pdf", nullptr},
        {"sub/guide.pdf", nullptr},
        {"/etc/passwd", nullptr},
        {"..\\guide.pdf", nullptr},
    };
    for (const HelpCase& c : cases) {
        const auto path = HelpDocumentPath(QString::fromUtf8(c.name), cwd);
        if (c.expected) {
            // ASSERT ends the test here, so the empty optional is not dereferenced below.
            ASSERT_TRUE(path.has_value()) << c.name;
            EXPECT_EQ(*path, QString::fromUtf8(c.expected)) << c.name;
        } else {
            EXPECT_FALSE(path.has_value()) << c.name;
        }
    }
}

// The current directory's Help folder first, then the program folder's; one
// place when they are one folder, none for a name that is not plain.
TEST(HelpDocumentPlaces, CurrentDirectoryFirstThenBesideTheProgram) {
    const QString guide = QStringLiteral("Lumen_Tone_Keeper_UG-en.pdf");
    const QString program = QStringLiteral("/usr/lib/lumen-tone-keeper/");
    EXPECT_EQ(HelpDocumentPlaces(guide, QStringLiteral("/home/user"), program),
              (QStringList{"/home/user/Help/Lumen_Tone_Keeper_UG-en.pdf",
                           "/usr/lib/lumen-tone-keeper/Help/Lumen_Tone_Keeper_UG-en.pdf"}));
    // The program folder ends in a slash and the current directory does not, yet both count as one
    // folder.
    EXPECT_EQ(HelpDocumentPlaces(guide, QStringLiteral("/usr/lib/lumen-tone-keeper"), program),
              QStringList{"/usr/lib/lumen-tone-keeper/Help/Lumen_Tone_Keeper_UG-en.pdf"});
    EXPECT_EQ(HelpDocumentPlaces({}, QStringLiteral("/home/user"), program),
              (QStringList{"/home/user/Help", "/usr/lib/lumen-tone-keeper/Help"}));
    // An empty program folder adds no place, not even /Help.
    EXPECT_EQ(HelpDocumentPlaces(guide, QStringLiteral("/home/user"), {}),
              QStringList{"/home/user/Help/Lumen_Tone_Keeper_UG-en.pdf"});
    EXPECT_EQ(HelpDocumentPlaces(QStringLiteral("../guide.pdf"), QStringLiteral("/home/user"), program), QStringList());
}

}  // namespace
