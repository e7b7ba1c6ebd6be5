#include "ExternalProgram.h"
#include "ProgramSearch.h"

#include "QtTestPrinters.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <QDirIterator>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The probe is built beside this test, i.e. in its program folder.
const QString kProbe = QStringLiteral("ltk_spawn_probe");

QString Script(const TestFolder& folder, const QString& relative, const QByteArray& body) {
    const QString path = folder.Write(relative, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Children of this process that ended and were never waited for.
int ZombieChildren() {
    int zombies = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile stat(it.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toLongLong() == getpid()) ++zombies;
    }
    return zombies;
}

class ExternalProgramTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("PATH", QFile::encodeName(folder.Path("bin")) + ":/usr/bin:/bin"); }
    QStringList OutputLines(const QString& name) const {
        return QString::fromUtf8(folder.Read(name)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    TestFolder folder;
};

TEST_F(ExternalProgramTest, StartsWithoutWaitingAndWithoutAShell) {
    const QString out = folder.Path("out");
    const QString gate = folder.Path("gate");
    const QString pwned = folder.Path("pwned");
    EXPECT_EQ(StartExternalProgram(kProbe + " " + out + " --gate " + gate + "  a;touch\t" + pwned + " $(touch " +
                                   pwned + ") `touch " + pwned + "` |x &&y"),
              0);
    // Still blocked at its gate, so the call did not wait for it.
    EXPECT_FALSE(QFileInfo::exists(out));
    folder.Write("gate", "");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(out); }));
    EXPECT_EQ(OutputLines("out"), (QStringList{kProbe, out, "--gate", gate, "a;touch", pwned, "$(touch", pwned + ")",
                                               "`touch", pwned + "`", "|x", "&&y"}));
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

TEST_F(ExternalProgramTest, ProgramFolderComesBeforePath) {
    Script(folder, "bin/" + kProbe, "echo from-path > \"$1\"\n");
    Script(folder, "bin/ltk-path-only", "echo path-only > \"$1\"\n");
    StartExternalProgram(kProbe + " " + folder.Path("first"));
    StartExternalProgram("ltk-path-only " + folder.Path("second"));
    ASSERT_TRUE(
        WaitUntil([&] { return QFileInfo::exists(folder.Path("first")) && QFileInfo::exists(folder.Path("second")); }));
    EXPECT_EQ(OutputLines("first"), (QStringList{kProbe, folder.Path("first")}));
    EXPECT_EQ(OutputLines("second"), QStringList{"path-only"});
}

TEST_F(ExternalProgramTest, WhatCannotStartIsIgnored) {
    for (const char* line : {"", "   ", "Updater.exe", "./missing-program x", "/nonexistent/Updater.exe"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(StartExternalProgram(QString::fromUtf8(line)), 0);
    }
}

TEST_F(ExternalProgramTest, FinishedProgramsLeaveNoZombie) {
    for (int i = 0; i < 5; ++i) StartExternalProgram(kProbe + " " + folder.Path(QStringLiteral("out%1").arg(i)));
    ASSERT_TRUE(
        WaitUntil([&] { return QFileInfo::exists(folder.Path("out4")) && QFileInfo::exists(folder.Path("out0")); }));
    EXPECT_TRUE(WaitUntil([] { return ZombieChildren() == 0; }));
}

TEST_F(ExternalProgramTest, ProgramSearchRules) {
    const QString inProgram = Script(folder, "prog/tool", "");
    const QString inPath = Script(folder, "bin/tool", "");
    const QString onlyInPath = Script(folder, "bin/other", "");
    folder.Write("bin/plain", "not executable");
    QDir().mkpath(folder.Path("bin/folder"));
    Script(folder, "relative/rel", "");
    const QString path = "relative:" + folder.Path("bin") + "::";

    ASSERT_TRUE(QDir::setCurrent(folder.Path()));
    const struct {
        const char* name;
        QString expected;
    } cases[] = {
        {"tool", inProgram},
        {"other", onlyInPath},
        {"plain", ""},
        {"folder", ""},
        {"rel", ""},  // relative entries of the search path are skipped
        {"relative/rel", "relative/rel"},
        {"missing", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindProgram(QString::fromUtf8(c.name), folder.Path("prog/"), path), c.expected);
    }
    EXPECT_EQ(FindProgram("tool", folder.Path("nowhere/"), path), inPath);
}

TEST(CommandLineWordsTest, SplitsAtBlanksOnly) {
    EXPECT_EQ(CommandLineWords("Updater.exe"), QStringList{"Updater.exe"});
    EXPECT_EQ(CommandLineWords("  a \t b  c "), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(CommandLineWords("\"a b\" c;d"), (QStringList{"\"a", "b\"", "c;d"}));
    EXPECT_TRUE(CommandLineWords(" \t ").isEmpty());
}

}  // namespace
