// The real tray program in a new account's HOME: where it keeps its settings
// and its log, the take-over of settings from the former place, and its
// message boxes in the interface's language.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <sys/stat.h>

#include "DesktopSession.h"
#include "ProgramDesktopTest.h"
#include "TestApplication.h"

namespace {

using namespace std::chrono_literals;

const QString X11Helper = QStringLiteral(LTK_TEST_BIN_DIR "/ltk_x11_helper");

mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

class XdgPlacesE2ETest : public ProgramDesktopTest {
protected:
    // Ends the program as the session's end does; it must go on its own.
    static void End(QProcess& program) {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000)) << "still running after SIGTERM";
    }

    QString FormerSettingsFile() const { return session->Path("home/Public/Lumen Tone Keeper/UserSettings.ini"); }
    QString LogFile() const { return session->Path("home/.local/state/lumen-tone-keeper/IIC_Log.txt"); }
};

TEST_F(XdgPlacesE2ETest, ANewAccountWithoutPublicOrConfigStartsAndWritesTheSettingsAtTheNewPlace) {
    Begin(true, VelkDisplay);
    ASSERT_EQ(QDir(session->Path("home")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
    QProcess& program = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit)) << "the program did not start up";

    EXPECT_EQ(session->ReadFile(session->SettingsFile()).trimmed(), "[CurrentUserSettings]\nAutoStartEnabled=1");
    EXPECT_EQ(ModeOf(session->Path("home/.config")), mode_t(0700));
    EXPECT_EQ(ModeOf(session->Path("home/.config/lumen-tone-keeper")), mode_t(0700));
    EXPECT_TRUE(QFileInfo::exists(session->Path("home/.config/autostart")));
    const QByteArray log = session->ReadFile(LogFile());
    EXPECT_TRUE(log.contains("EnableLog")) << "no library log at " << LogFile().toStdString();
    EXPECT_EQ(ModeOf(session->Path("home/.local/state/lumen-tone-keeper")), mode_t(0700));
    EXPECT_FALSE(QFileInfo::exists(session->Path("home/Public")));
    End(program);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(XdgPlacesE2ETest, SettingsAtTheFormerPlaceAreTakenOverOnce) {
    Begin(true, VelkDisplay);
    const QByteArray former =
        "[CurrentUserSettings]\r\nVersionInfo=20140915\r\nColorMode=161\r\nAutoStartEnabled=0\r\n";
    QDir().mkpath(QFileInfo(FormerSettingsFile()).path());
    session->WriteFile(FormerSettingsFile(), former);

    QProcess& first = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StartedUp(); }, StartUpLimit)) << "the program did not start up";
    // The manual preset 350 lux under A reached the display: not the neutral
    // matrix of a start without settings.
    EXPECT_NE(session->StateValue("Matrix"), "1024 0 0 0 1024 0 0 0 1024");
    EXPECT_EQ(session->ReadFile(session->SettingsFile()), former);
    EXPECT_EQ(QDir(session->Path("home/.config/autostart")).entryList(QDir::Files), QStringList{});
    End(first);

    // The former file changes later: it is not taken over a second time.
    session->WriteFile(FormerSettingsFile(), "[CurrentUserSettings]\nColorMode=2\nAutoStartEnabled=1\n");
    const int writes = session->StateValue("MatrixWrites").toInt();
    QProcess& second = session->StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return session->StateValue("MatrixWrites").toInt() > writes; }, StartUpLimit));
    EXPECT_EQ(session->ReadFile(session->SettingsFile()), former);
    EXPECT_NE(session->StateValue("Matrix"), "1024 0 0 0 1024 0 0 0 1024");
    End(second);
}

// Pictures to look at: the box of a start without a Velk display, in
// Japanese and in Simplified Chinese, with Qt's buttons in that language.
// They go to $LTK_E2E_SHOTS, or to e2e-screenshots in the build's test
// folder.
TEST_F(XdgPlacesE2ETest, MessageBoxesSpeakTheInterfaceLanguage) {
    QString shots = qEnvironmentVariable("LTK_E2E_SHOTS");
    if (shots.isEmpty()) shots = QStringLiteral(LTK_TEST_BIN_DIR "/e2e-screenshots");
    QDir().mkpath(shots);
    for (const auto& [language, code] : {std::pair{"日本語", "ja"}, std::pair{"简体中文", "sc"}}) {
        SCOPED_TRACE(code);
        Begin(false, OtherDisplay);
        QDir().mkpath(QFileInfo(session->SettingsFile()).path());
        session->WriteFile(session->SettingsFile(),
                           QByteArray("[CurrentLanguageSettings]\nCurrentLanguage=") + language + "\n");
        QProcess& program = session->StartProgram();
        QStringList boxes;
        ASSERT_TRUE(WaitUntil([&] { return !(boxes = session->MessageBoxes()).isEmpty(); }, StartUpLimit));
        // The box's place on the screen.
        const auto place = [&] {
            const QString geometry =
                QString::fromLatin1(session->Run("xdotool", {"getwindowgeometry", "--shell", boxes.first()}));
            QStringList box;
            for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) {
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(key)),
                                       QRegularExpression::MultilineOption)
                        .match(geometry);
                box << (m.hasMatch() ? m.captured(1) : QStringLiteral("0"));
            }
            return box;
        };
        const QString picture = shots + QStringLiteral("/no-display-box-%1.png").arg(QLatin1String(code));
        QFile::remove(picture);
        QThread::msleep(300);  // the box has drawn itself
        // A busy machine may let the look-up of the box's place or the grab's
        // own start-up run out; both are tried again.
        QStringList box = place();
        EXPECT_TRUE(WaitUntil(
            [&] {
                if (box.value(2) == QLatin1String("0")) {
                    // The window found first may have gone (a busy start-up
                    // maps and unmaps windows of that title): look again.
                    if (const QStringList now = session->MessageBoxes(); !now.isEmpty()) boxes = now;
                    box = place();
                    return false;
                }
                session->Run(X11Helper, QStringList{"grab", picture} + box);
                return QFileInfo(picture).size() > 0;
            },
            30s))
            << picture.toStdString() << " of " << box.join(u' ').toStdString();

        session->Run("xdotool", {"windowfocus", "--sync", boxes.first()});
        session->Run("xdotool", {"key", "Return"});
        ASSERT_TRUE(program.waitForFinished(20000)) << "still running after the box was closed";
    }
}

}  // namespace
