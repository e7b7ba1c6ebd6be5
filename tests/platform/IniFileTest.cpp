/*
 * Checks which text IniFile finds in a settings file and which bytes it leaves there after an
 * edit. Most tests put bytes on disk in a temporary folder, act through an IniFile on that path,
 * and compare the value read or the whole stored content. Failures are provoked with real
 * obstacles, such as a size limit, a folder in the file's place or a bad link, and must surface as
 * IniWriteError. Some tests change process-wide state, such as the default locale, HOME or the
 * size limit, and set it back at their end.
 */
#include "IniFile.h"

#include "QtTestPrinters.h"
#include "TestFolder.h"

#include <QLocale>
#include <QStringDecoder>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stands in no file of these tests, so getting it back proves the fallback was used. An empty
// value is different: it reads as "".
const QString kDefault = QStringLiteral("<default>");

// QString::fromUtf8 would drop a leading U+FEFF, which some cases are about.
QString Q(const char* utf8) {
    // ConvertInitialBom keeps the mark as a character: the bytes EF BB BF 78 decode to two
    // characters, U+FEFF and x.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8));
}

// GoogleTest builds a new fixture object for each test, so no test sees another's files. Within
// one test FileWith and Stored share the single name Settings.ini: a second FileWith overwrites
// the first file, and an IniFile made earlier then reads the new content.
class IniFileTest : public ::testing::Test {
protected:
    IniFile FileWith(const QByteArray& bytes) { return IniFile(folder.Write("Settings.ini", bytes)); }
    QByteArray Stored() const { return folder.Read("Settings.ini"); }

    TestFolder folder;
};

// Names and expected text are UTF-8 and go through Q, while the file is raw bytes so that it can
// hold invalid UTF-8. An expected "" means the key is there with no text, which is not the same as
// nullopt.
struct ReadCase {
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    std::optional<const char*> expected;  // nullopt: the default
};

// Each row isolates one rule of the line grammar. For the repeated section, the first [S] has only
// a, so the search must go on past b=2 under [T] to b=3 under [s], whose name matches despite its
// case.
TEST_F(IniFileTest, ReadsValuesAsPrivateProfileFilesDo) {
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: "\xffb" would be one oversized escape, not a byte and the letter b.
    const ReadCase cases[] = {
        {"names ignore case", "[CurrentUserSettings]\nColorMode=81\n", "currentusersettings", "COLORMODE", "81"},
        {"non-ASCII names ignore case",
         "[\xc3\x84rger]\nSchl\xc3\xbc"
         "ssel=x\n",
         "\xc3\xa4rger", "SCHL\xc3\x9cSSEL", "x"},
        {"blanks around names and values", "  [ Sec ]  \n\t key \t=  two  blanks \t\n", "Sec", "key", "two  blanks"},
        {"empty value is empty text", "[S]\nk=\n", "S", "k", ""},
        {"only blanks is empty text", "[S]\nk=   \n", "S", "k", ""},
        {"missing key", "[S]\nother=1\n", "S", "k", std::nullopt},
        {"missing section", "[T]\nk=1\n", "S", "k", std::nullopt},
        {"key of the previous section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", std::nullopt},
        {"first duplicate wins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        {"repeated section is searched too", "[S]\na=1\n[T]\nb=2\n[s]\nb=3\n", "S", "b", "3"},
        {"comment is no key", "[S]\n;k=1\n  ; k=2\nk=3\n", "S", "k", "3"},
        {"value keeps later equals signs", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        {"CR LF line ends", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"no final line break", "[S]\nk=v", "S", "k", "v"},
        {"header without closing bracket", "[S\nk=v\n", "S", "k", "v"},
        {"text after the closing bracket", "[S] ; note\nk=v\n", "S", "k", "v"},
        {"line without equals sign", "[S]\njunk\nk=v\n", "S", "k", "v"},
        {"keys above the first section", "k=top\n[S]\nk=s\n", "", "k", "top"},
        {"UTF-8 names and value",
         "[\xe7\xb9\x81\xe9\xab\x94]\n\xe5\x90\x8d=\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87\n",
         "\xe7\xb9\x81\xe9\xab\x94", "\xe5\x90\x8d", "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87"},
        {"invalid UTF-8 in another line", "[S]\nbad=\xff\xfe\x80\nk=v\n", "S", "k", "v"},
        {"U+FEFF starting a value is text, not a byte-order mark", "[S]\nk=\xEF\xBB\xBFx\n", "S", "k", "\xEF\xBB\xBFx"},
        {"invalid UTF-8 value reads as replacement",
         "[S]\nk=a\xff"
         "b\n",
         "S", "k",
         "a\xef\xbf\xbd"
         "b"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile ini = FileWith(c.file);
        EXPECT_EQ(ini.ReadString(Q(c.section), Q(c.key), kDefault), c.expected ? Q(*c.expected) : kDefault);
    }
}

// The limit counts UTF-16 units. The 3000 letters are cut to 2047. In the second value the emoji
// is a surrogate pair at units 2047 and 2048, so a plain cut at 2047 would keep half of it; the
// whole pair is dropped and 2046 letters remain.
TEST_F(IniFileTest, ReadsAtMost2047CharactersNeverHalfACharacter) {
    const IniFile ini = FileWith("[S]\nlong=" + QByteArray(3000, 'x') + "\nemoji=" + QByteArray(2046, 'a') +
                                 "\xf0\x9f\x98\x80"
                                 "tail\n");
    EXPECT_EQ(ini.ReadString("S", "long", kDefault), QString(2047, QLatin1Char('x')));
    EXPECT_EQ(ini.ReadString("S", "emoji", kDefault), QString(2046, QLatin1Char('a')));
}

// Hexadecimal text may fill all 32 bits and is taken as a bit pattern, so 0xFFFFFFFF is -1, while
// 0x100000000 needs a 33rd bit and is refused. Decimal text must fit a signed int: 2147483648 is
// one too large. Text that is only partly a number is refused as a whole, so "12abc" does not give
// 12.
TEST_F(IniFileTest, ReadsWholeNumbersInDecimalOrHexadecimal) {
    const struct {
        const char* text;
        // 77 is the default passed to the read and the value of no row, so it marks text that must
        // be refused. The lowest int is spelled as a subtraction because the literal 2147483648
        // does not fit an int.
        int expected;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+3", 3},
        {" 5 ", 5},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 77},
        {"0x100000000", 77},
        {"12abc", 77},
        {"0x", 77},
        {"0xG", 77},
        {"", 77},
        {"1.5", 77},
        {"1 2", 77},
        {"\xd9\xa3", 77},  // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IniFile ini = FileWith(QByteArray("[S]\nn=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "n", 77), c.expected);
    }
    // The rows above all have the key; here the section exists without it.
    EXPECT_EQ(FileWith("[S]\n").ReadInteger("S", "n", 77), 77);
}

// Any whole number other than zero is true, -1 included. Words such as "true" are not numbers and
// give the default.
TEST_F(IniFileTest, ReadsBooleansAsWholeNumbers) {
    const struct {
        const char* text;
        std::optional<bool> expected;  // nullopt: the default
    } cases[] = {{"1", true},           {"0", false},           {"2", true},       {"-1", true}, {"0x0", false},
                 {"yes", std::nullopt}, {"true", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IniFile ini = FileWith(QByteArray("[S]\nb=") + c.text + "\n");
        // Both defaults are tried because with one alone a fixed answer could pass for the
        // fallback: for "yes", a reader that always returned false would look right with a false
        // default.
        for (const bool def : {false, true}) EXPECT_EQ(ini.ReadBool("S", "b", def), c.expected.value_or(def));
    }
}

TEST_F(IniFileTest, WritesNumbersAndBooleansAsPlainText) {
    // No file exists yet. The first write creates it with the section, and the next two add their
    // keys below the last one, which is why the order of calls shows in the stored bytes.
    IniFile ini(folder.Path("Settings.ini"));
    ini.WriteInteger("CurrentUserSettings", "ColorMode", -161);
    ini.WriteBool("CurrentUserSettings", "AutoStartEnabled", true);
    ini.WriteBool("CurrentUserSettings", "Other", false);
    EXPECT_EQ(Stored(), "[CurrentUserSettings]\nColorMode=-161\nAutoStartEnabled=1\nOther=0\n");
    EXPECT_EQ(ini.ReadInteger("CurrentUserSettings", "ColorMode", 0), -161);
}

// The same object is used for both reads while the file changes behind it, so content kept from
// construction or from the first read would give "before" again.
TEST_F(IniFileTest, EveryReadSeesTheFileAsItIsNow) {
    const IniFile ini = FileWith("[S]\nk=before\n");
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "before");
    folder.Write("Settings.ini", "[S]\nk=after\n");
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "after");
}

TEST_F(IniFileTest, ReadingCreatesNothing) {
    // The parent folder is missing as well, so a read that prepared the path for a later write
    // would show up as an entry in the test folder.
    const QString path = folder.Path("missing/Settings.ini");
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), kDefault);
    EXPECT_EQ(ini.ReadInteger("S", "k", 5), 5);
    EXPECT_FALSE(ini.ReadDateTime("S", "k").has_value());
    EXPECT_TRUE(folder.Entries().isEmpty());
}

// One file with everything a write must leave alone.
const QByteArray kMixedFile = "\xEF\xBB\xBF; written by hand\r\n"
                              "[CurrentUserSettings]\r\n"
                              "VersionInfo = 20140915\r\n"
                              "ColorMode=2\r\n"
                              "Empty=\r\n"
                              "\r\n"
                              "; languages below\r\n"
                              "[CurrentLanguageSettings]\r\n"
                              "CurrentLanguage=English\r\n"
                              "Junk=\xff\xfe\r\n";

// Each expected result is the mixed file with a single replacement, compared byte for byte. This
// covers the byte-order mark, comments, CR LF ends and the invalid bytes in Junk, which decoding
// and encoding the whole text again would alter. The new key belongs right after Empty=, before
// the blank line and the comment that lead to the next section.
TEST_F(IniFileTest, WriteChangesOnlyWhatItWrites) {
    const struct {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        QByteArray expected;
    } cases[] = {
        {"value replaced in place, in any letter case", "currentusersettings", "COLORMODE", "81",
         QByteArray(kMixedFile).replace("ColorMode=2\r\n", "ColorMode=81\r\n")},
        {"blanks around the equals sign stay", "CurrentUserSettings", "VersionInfo", "20140916",
         QByteArray(kMixedFile).replace("VersionInfo = 20140915", "VersionInfo = 20140916")},
        {"empty value filled", "CurrentUserSettings", "Empty", "x",
         QByteArray(kMixedFile).replace("Empty=\r\n", "Empty=x\r\n")},
        {"new key after the last key of its section", "CurrentUserSettings", "AutoStartEnabled", "1",
         QByteArray(kMixedFile).replace("Empty=\r\n", "Empty=\r\nAutoStartEnabled=1\r\n")},
        {"new section at the end, in the file's line ends", "New", "k", "v", kMixedFile + "[New]\r\nk=v\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written afresh for each case, since every expected result starts from the
        // unedited content.
        IniFile ini = FileWith(kMixedFile);
        ini.WriteString(Q(c.section), Q(c.key), Q(c.value));
        EXPECT_EQ(Stored(), c.expected);
    }
}

// The open last line must be ended before anything is added, or the result would be "k=1j=2" and
// the old value would change.
TEST_F(IniFileTest, WriteAfterALastLineWithoutLineBreak) {
    IniFile ini = FileWith("[S]\nk=1");
    ini.WriteString("S", "j", "2");
    EXPECT_EQ(Stored(), "[S]\nk=1\nj=2\n");
    ini.WriteString("T", "k", "3");
    EXPECT_EQ(Stored(), "[S]\nk=1\nj=2\n[T]\nk=3\n");

    // A final CR alone is completed with LF to one CR LF instead of getting a whole new line end.
    // The added line still ends in LF.
    IniFile bareCr = FileWith("[S]\nk=1\r");
    bareCr.WriteString("S", "j", "2");
    EXPECT_EQ(Stored(), "[S]\nk=1\r\nj=2\n");
    EXPECT_EQ(bareCr.ReadString("S", "j", kDefault), "2");
}

TEST_F(IniFileTest, ChineseTextRoundTripsAsUtf8) {
    IniFile ini(folder.Path("Settings.ini"));
    ini.WriteString("CurrentLanguageSettings", "CurrentLanguage", Q("繁體中文"));
    EXPECT_EQ(ini.ReadString("currentlanguagesettings", "currentlanguage", kDefault), Q("繁體中文"));
    // The bytes are checked too, because a round trip alone would also succeed in another encoding
    // that reader and writer share. Four characters take twelve bytes here.
    EXPECT_EQ(Stored(),
              "[CurrentLanguageSettings]\nCurrentLanguage=\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87\n");
}

// Each CR and each LF becomes one blank, so "x\r\n[Other]" is stored with two blanks after x. Left
// as they are, the breaks would start a real [Other] section holding y.
TEST_F(IniFileTest, ValueWithLineBreaksCannotAddLines) {
    IniFile ini(folder.Path("Settings.ini"));
    ini.WriteString("S", "k", "x\r\n[Other]\ny=1");
    EXPECT_EQ(ini.ReadString("Other", "y", kDefault), kDefault);
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), "x  [Other] y=1");
}

TEST_F(IniFileTest, WriteCreatesTheFileButNotItsFolder) {
    IniFile created(folder.Path("Settings.ini"));
    created.WriteString("S", "k", "v");
    EXPECT_EQ(Stored(), "[S]\nk=v\n");

    const QString path = folder.Path("Lumen Tone Keeper/UserSettings.ini");
    IniFile nowhere(path);
    try {
        nowhere.WriteInteger("S", "k", 1);
        // Reached only if the write returns normally; without it the test would pass when nothing
        // is thrown.
        FAIL() << "no error raised";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to write to " + path);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.Path("Lumen Tone Keeper")));
}

// The old file is under 200 bytes and the new one over 1000, so only the new content crosses the
// limit of 512. Neither a shortened settings file nor a leftover temporary file may remain.
TEST_F(IniFileTest, FailedWriteLeavesTheOldFileWhole) {
    IniFile ini = FileWith(kMixedFile);
    // Let the disk "fill up" at 512 bytes: the write of the bigger file fails.
    std::signal(SIGXFSZ, SIG_IGN);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error that the code under test can report.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. Lowering the hard limit as well would keep a process without
    // privileges from raising it again below.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // EXPECT and not ASSERT, because an ASSERT that fails leaves the test at once and the limit
    // would stay in force for the tests after it.
    EXPECT_THROW(ini.WriteString("S", "k", QString(1000, QLatin1Char('x'))), IniWriteError);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

    EXPECT_EQ(Stored(), kMixedFile);
    EXPECT_EQ(folder.Entries(), QStringList{"Settings.ini"});
}

// HOME for as long as it lives: where root's own files may lie.
class HomeAt {
public:
    // The member is initialised before the body runs, so old_ holds the earlier value and not the
    // new one.
    explicit HomeAt(const QString& home) : old_(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(home)); }
    ~HomeAt() { qputenv("HOME", old_); }

private:
    QByteArray old_;
};

TEST_F(IniFileTest, WriteKeepsPermissionsAndFollowsSymbolicLinks) {
    // Puts the link's target inside the home folder, which a write through a link needs when the
    // tests run as root. It has to be a named object: a temporary would set HOME back at the end
    // of this statement.
    const HomeAt home(folder.Path());
    IniFile ini = FileWith("[S]\nk=1\n");
    // 0640 is not what a new file gets under the common umask 022, which would be 0644, so a
    // replacement file that did not take over the old mode is noticed.
    ASSERT_EQ(chmod(QFile::encodeName(folder.Path("Settings.ini")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(folder.Path("Settings.ini"), folder.Path("Link.ini")));
    IniFile link(folder.Path("Link.ini"));
    link.WriteString("S", "k", "2");

    EXPECT_EQ(Stored(), "[S]\nk=2\n");
    // Renaming a new file onto the link's own path would put a plain file there and leave the
    // target with its old value.
    EXPECT_TRUE(QFileInfo(folder.Path("Link.ini")).isSymLink());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(folder.Path("Settings.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.Entries(), (QStringList{"Link.ini", "Settings.ini"}));
}

// Three things are checked: the error text, that the failed value is not served by later reads,
// and that it does not slip into the next write that succeeds.
TEST_F(IniFileTest, AFailedWriteNamesTheFileAndWhyAndKeepsNothing) {
    const QString path = folder.Write("Settings.ini", "[S]\nkept=1\n");
    IniFile ini(path);
    // A folder in the file's place: nothing can replace it.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    try {
        ini.WriteInteger("S", "ColorMode", 81);
        FAIL() << "no error raised";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to write to " + path);
        EXPECT_FALSE(e.Reason().isEmpty());
        // Description is the message of what() followed by the reason in parentheses.
        EXPECT_TRUE(e.Description().startsWith(QString::fromUtf8(e.what()) + " (")) << e.Description().toStdString();
    }
    // Keeping a choice that could not be saved is the settings writer's work.
    EXPECT_EQ(ini.ReadInteger("S", "ColorMode", 2), 2);
    // With the obstacle gone, the same object writes again. The file must hold the language alone:
    // ColorMode=81 would mean that the failed write had been remembered. The line kept=1 went with
    // the removed file.
    ASSERT_TRUE(QDir().rmdir(path));
    ini.WriteString("Language", "CurrentLanguage", "English");
    EXPECT_EQ(Stored(), "[Language]\nCurrentLanguage=English\n");
}

TEST_F(IniFileTest, WriteValuesWritesAllInOneReplacementAndNothingWhenTheFileHoldsThem) {
    const QString path = folder.Write("Settings.ini", "[S]\nColorMode=2\n");
    IniFile ini(path);
    // Shows whether the file was replaced. A new file renamed over the old one has a different
    // inode number, since both exist at the same time before the rename. Zero stands for a failed
    // stat.
    const auto inode = [&] {
        struct stat st {};
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto before = inode();
    // The names differ from the file only in case and the value is equal, so there is nothing to
    // write and the result is false. An empty list gives the same.
    EXPECT_FALSE(ini.WriteValues({{"s", "colormode", "2"}}));
    EXPECT_FALSE(ini.WriteValues({}));
    EXPECT_EQ(inode(), before) << "an equal value replaced the file";
    // One value replaces an existing one and the other needs a new section; a single call covers
    // both.
    EXPECT_TRUE(ini.WriteValues({{"S", "ColorMode", "81"}, {"L", "CurrentLanguage", "English"}}));
    EXPECT_NE(inode(), before);
    EXPECT_EQ(Stored(), "[S]\nColorMode=81\n[L]\nCurrentLanguage=English\n");
}

// Every refused link must leave all as it was: the link stays a link, the target keeps its bytes,
// and no target is created where none existed.
TEST_F(IniFileTest, ALinkThatDoesNotLeadToAFileOfTheUsersOwnIsNeverWritten) {
    const HomeAt home(folder.Path("home"));
    QDir().mkpath(folder.Path("home"));
    struct Case {
        const char* what;
        QString target;
        // For an ordinary user the target in the test folder is that user's own file, so the
        // refusal can be expected only when root runs the test.
        bool rootOnly;
    };
    // The system file is written while this array is built, before the first case runs. The
    // dangling target lies inside the home folder, so its place is not the ground for refusing it.
    const Case cases[] = {
        {"dangling", folder.Path("home/missing.ini"), false},
        // Root owns the system's files: one outside its home folder is not its settings file.
        {"a system file", folder.Write("etc/system.conf", "[System]\nline=1\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootOnly && geteuid() != 0) continue;
        const QString link = folder.Path("home/UserSettings.ini");
        // Removes the previous case's link, not the file it leads to. The first round has none, so
        // the result is not checked.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.target, link));
        // Empty for the dangling link, which has no content to compare; the check further down is
        // skipped then.
        const QByteArray before = QFileInfo(c.target).isFile() ? folder.Read("etc/system.conf") : QByteArray();
        IniFile ini(link);
        try {
            ini.WriteBool("CurrentUserSettings", "AutoStartEnabled", true);
            FAIL() << "written through the link";
        } catch (const IniWriteError& e) {
            // Ties the error to the link; a write that failed for some unrelated cause would
            // otherwise pass as a refusal.
            EXPECT_TRUE(e.Reason().contains("link")) << e.Reason().toStdString();
        }
        EXPECT_FALSE(ini.ReadBool("CurrentUserSettings", "AutoStartEnabled", false));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (!before.isEmpty()) {
            EXPECT_EQ(folder.Read("etc/system.conf"), before);
        }
        // Opening a dangling link for writing with creation allowed would make the missing target,
        // so its absence is checked separately.
        EXPECT_FALSE(QFileInfo::exists(folder.Path("home/missing.ini")));
    }
}

// A folder at the path is no error when reading, only when writing, and the write must not remove
// it to make room.
TEST_F(IniFileTest, PathThatIsNoFileReadsDefaultsAndRefusesWrites) {
    ASSERT_TRUE(QDir().mkpath(folder.Path("Settings.ini")));
    IniFile ini(folder.Path("Settings.ini"));
    EXPECT_EQ(ini.ReadString("S", "k", kDefault), kDefault);
    EXPECT_THROW(ini.WriteString("S", "k", "v"), IniWriteError);
    EXPECT_TRUE(QFileInfo(folder.Path("Settings.ini")).isDir());
}

// Over 16 MiB a file is not a settings file: it reads as empty and is never
// rewritten, neither when it is too large already nor when a write would make
// it so.
TEST_F(IniFileTest, OversizedFileReadsEmptyAndIsNeverRewritten) {
    const qint64 limit = 16 * 1024 * 1024;
    // The first size is one byte over and already reads as empty. The second, 16777200, is still
    // readable, but the new line "added=" with 64 letters and its line break needs 71 bytes where
    // only 16 are left.
    for (const qint64 size : {limit + 1, limit - 16}) {
        SCOPED_TRACE(size);
        const QString path = folder.Write("Big.ini", "[S]\nk=v\n");
        // Extends the eight bytes written above to the wanted size; the added part reads as zero
        // bytes, so no large buffer is needed.
        ASSERT_EQ(truncate(QFile::encodeName(path).constData(), size), 0);
        IniFile ini(path);
        EXPECT_EQ(ini.ReadString("S", "k", kDefault), size > limit ? kDefault : QStringLiteral("v"));
        EXPECT_THROW(ini.WriteString("S", "added", QString(64, QLatin1Char('x'))), IniWriteError);
        EXPECT_EQ(QFileInfo(path).size(), size);
        EXPECT_TRUE(folder.Read("Big.ini").startsWith("[S]\nk=v\n"));
    }
}

TEST_F(IniFileTest, OddAndHugeFilesStayUsable) {
    QByteArray garbage;
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The
    // multiplication wraps modulo 2^32, and the top byte is taken because the low bits of such a
    // generator repeat after short periods.
    quint32 seed = 12345;
    for (int i = 0; i < 65536; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage.append(char(seed >> 24));
    }
    QByteArray manySections;
    for (int i = 0; i < 10000; ++i)
        manySections += "[Section" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    const QByteArray longLine = "[S]\nlong=" + QByteArray(100000, 'y') + "\nk=after\n";

    for (const QByteArray& content : {garbage, manySections, longLine}) {
        IniFile ini = FileWith(content);
        ini.WriteString("Added", "k", "v");
        EXPECT_EQ(ini.ReadString("Added", "k", kDefault), "v");
        // Adding a section may only append, so even random bytes must come back unchanged in front
        // of it.
        EXPECT_TRUE(Stored().startsWith(content));
    }
    IniFile many = FileWith(manySections);
    EXPECT_EQ(many.ReadString("section9999", "k", kDefault), "9999");
    many.WriteString("Section5000", "k", "changed");
    EXPECT_EQ(many.ReadString("Section5000", "k", kDefault), "changed");
    // "5000" becomes "changed", seven characters for four, so the file grows by exactly three
    // bytes and no second entry was added.
    EXPECT_EQ(Stored().size(), manySections.size() + 3);
    EXPECT_EQ(FileWith(longLine).ReadString("S", "k", kDefault), "after");
}

TEST_F(IniFileTest, DateTimeRoundTripsInTheUsersLocale) {
    // Day and month differ, so swapping them is noticed, and an hour past noon shows a lost PM.
    // There are no milliseconds, as the stored forms go down to seconds only.
    const QDateTime moment(QDate(2026, 3, 7), QTime(17, 4, 5));
    const struct {
        const char* locale;
        const char* stored;  // nullptr: only the round trip is checked
    } cases[] = {
        {"C", "7 Mar 2026 17:04:05"},
        {"en_US", "3/7/2026 5:04:05 PM"},
        {"de_DE", "07.03.2026 17:04:05"},
        {"ja_JP", "2026/03/07 17\xe6\x99\x82"
                  "04\xe5\x88\x86"
                  "05\xe7\xa7\x92"},
        {"zh_TW", nullptr},
        {"ko_KR", nullptr},
        {"ar_EG", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The stored form follows the default locale, so it is set before the write and stays the
        // same for the read.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        IniFile ini(folder.Path("Settings.ini"));
        ini.WriteDateTime("CurrentUserSettings", "LastUpdateCheckTime", moment);
        if (c.stored != nullptr) {
            EXPECT_EQ(ini.ReadString("CurrentUserSettings", "LastUpdateCheckTime", kDefault), Q(c.stored));
        }
        EXPECT_EQ(ini.ReadDateTime("CurrentUserSettings", "LastUpdateCheckTime"), moment);
    }
    // The default locale belongs to the whole process and would otherwise carry over into later
    // tests.
    QLocale::setDefault(QLocale::c());
}

// Text that does not parse counts the same as a missing key: nullopt, or the given default. The
// wrongLocale value is the US form, which the German locale set here does not accept.
TEST_F(IniFileTest, UnreadableDateTimeCountsAsMissing) {
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
    const IniFile ini =
        FileWith("[S]\ngarbage=yesterday\nempty=\nwrongLocale=3/7/2026 5:04:05 PM\ndateOnly=07.03.2026\n");
    for (const char* key : {"garbage", "empty", "wrongLocale", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ini.ReadDateTime("S", key).has_value());
        EXPECT_EQ(ini.ReadDateTime("S", key, def), def);
    }
    // A date without a time is accepted and means midnight. It is read day first, so this is 7
    // March and not 3 July.
    EXPECT_EQ(ini.ReadDateTime("S", "dateOnly"), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    QLocale::setDefault(QLocale::c());
}

}  // namespace
