/*
 * Runs CheckForUpdates against a local HTTP server and a fake host, then compares the ordered list
 * of events the host holds. Messages appear there as "show:" or "ask:" entries, a stored check
 * time as "time", and the started program as "start:", so one comparison covers both what happened
 * and in which order. The host's memo is checked separately, for the answer text that reached it.
 * The last tests need no server: they cover the default options and the version reader that works
 * by character position.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>

#include "FakeUpdateCheckHost.h"
#include "LocalHttpServer.h"
#include "QtTestPrinters.h"
#include "TestApplication.h"
#include "UpdateAnswer.h"
#include "UpdateCheck.h"

namespace {

using namespace std::chrono_literals;

const QByteArray Path = "/images/download_area/VelkLTK/UserSettings.ini";
const QString CannotConnect = QStringLiteral("show:Can not connect to server. Please try again later.");
const QString Latest = QStringLiteral("show:You are using the latest version.");
const QString Found = QStringLiteral("ask:Update is found");

class UpdateCheckTest : public ::testing::Test {
protected:
    // Before the fixture: the server's socket needs the event dispatcher.
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Core); }

    // The ten-second default gives ordinary answers ample time; only the test with a silent server
    // passes a shorter one.
    UpdateCheckOptions Options(std::chrono::milliseconds timeout = 10s) {
        UpdateCheckOptions options;
        options.request.url = UpdateFileUrl(server.BaseUrl());
        options.request.timeout = timeout;
        // Appends to the host's own list instead of running anything, so the launch can be ordered
        // against the host's events. The lambda captures the fixture, so the options must not
        // outlive the test.
        options.startProgram = [this](const QString& commandLine) {
            host.events += QStringLiteral("start:") + commandLine;
        };
        return options;
    }

    LocalHttpServer server;
    FakeUpdateCheckHost host;
};

TEST_F(UpdateCheckTest, LineFeedAnswerOffersUpdateAndStartsUpdaterBeforeEnding) {
    server.Set(Path, {LocalHttpServer::Ok("[CurrentUserSettings]\nVersionInfo=20140916")});
    CheckForUpdates(host, Options());

    EXPECT_EQ(host.events, QStringList({"time", Found, "start:Updater.exe", "terminate"}));
    // A lone line feed starts no memo line: the answer is one line after the localisation line.
    EXPECT_EQ(host.memo, QStringList({"", "[CurrentUserSettings]\nVersionInfo=20140916"}));
    ASSERT_TRUE(host.lastCheckTime.has_value());
    // The absolute difference tolerates a slow run or a small clock step; one minute is enough to
    // tell the current time from an unset or stale one.
    EXPECT_LE(qAbs(host.lastCheckTime->secsTo(QDateTime::currentDateTime())), 60);

    ASSERT_EQ(server.Requests().size(), 1);
    const auto& headers = server.Requests()[0].headers;
    EXPECT_EQ(headers.value("accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
}

TEST_F(UpdateCheckTest, CancelLeavesTheProgramRunning) {
    server.Set(Path, {LocalHttpServer::Ok("[CurrentUserSettings]\nVersionInfo=20991231")});
    host.answerYes = false;
    CheckForUpdates(host, Options());
    EXPECT_EQ(host.events, QStringList({"time", Found}));
}

// The name becomes the suffix of the GoogleTest test name, so it must be unique and hold only
// letters, digits and underscores.
struct AnswerCase {
    const char* name;
    QByteArray body;
    QStringList events;
};

class UpdateAnswerTest : public UpdateCheckTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UpdateAnswerTest, AnswerGivesMessage) {
    // With the question declined, an offered update stops at the "ask:" event and adds no start or
    // terminate entries to the expected list.
    host.answerYes = false;
    server.Set(Path, {LocalHttpServer::Ok(GetParam().body)});
    CheckForUpdates(host, Options());
    EXPECT_EQ(host.events, GetParam().events);
}

// 20140915 counts as the latest version and 20140916 as an update, which pins the comparison to
// one step. Both line endings are covered because they take different routes: CRLF splits the
// answer into lines, while a lone line feed leaves one line whose version is found by position. An
// answer with text but no usable version still records the time and reports the latest version; an
// empty body, or one whose first two lines are empty, counts as no answer and records no time.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswerTest,
    ::testing::Values(
        AnswerCase{"CrLfNewer", "[CurrentUserSettings]\r\nVersionInfo=20140916\r\n", {"time", Found}},
        AnswerCase{"CrLfSame", "[CurrentUserSettings]\r\nVersionInfo=20140915\r\n", {"time", Latest}},
        AnswerCase{"LineFeedSame", "[CurrentUserSettings]\nVersionInfo=20140915", {"time", Latest}},
        AnswerCase{
            "OtherKeysFirst", "[CurrentUserSettings]\r\nColorMode=2\r\nversioninfo = 20150101\r\n", {"time", Found}},
        AnswerCase{"VersionOnlyInOtherSection",
                   "[Other]\r\nVersionInfo=20990101\r\n[CurrentUserSettings]\r\nColorMode=2\r\n",
                   {"time", Latest}},
        AnswerCase{"NotAnIniFile", "<html><body>maintenance</body></html>", {"time", Latest}},
        AnswerCase{"UnreadableVersion", "[CurrentUserSettings]\r\nVersionInfo=soon\r\n", {"time", Latest}},
        AnswerCase{"EmptyBody", "", {CannotConnect}},
        AnswerCase{"FirstTwoLinesEmpty", "\r\n\r\n[CurrentUserSettings]\r\nVersionInfo=20990101", {CannotConnect}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, NotFoundShowsCannotConnectAndLeavesMemoAndTime) {
    server.Set(Path, {LocalHttpServer::Status(404, "Not Found")});
    CheckForUpdates(host, Options());
    EXPECT_EQ(host.events, QStringList({CannotConnect}));
    // The single empty entry is the localisation line that is in the memo before any answer; an
    // error status adds nothing after it.
    EXPECT_EQ(host.memo, QStringList({""}));
}

TEST_F(UpdateCheckTest, FollowsRedirect) {
    server.Set(Path, {LocalHttpServer::Status(302, "Found", "Location: /moved/UserSettings.ini\r\n")});
    server.Set("/moved/UserSettings.ini", {LocalHttpServer::Ok("[CurrentUserSettings]\nVersionInfo=20140916")});
    host.answerYes = false;
    CheckForUpdates(host, Options());
    EXPECT_EQ(host.events, QStringList({"time", Found}));
    // One request for the original path and one for the new location.
    EXPECT_EQ(server.Requests().size(), 2);
}

TEST_F(UpdateCheckTest, ServerThatNeverAnswersCountsAsNoAnswer) {
    server.Set(Path, {{}, /*silent=*/true});
    // The server accepts the request and stays silent, so this timeout is what ends the check.
    CheckForUpdates(host, Options(300ms));
    EXPECT_EQ(host.events, QStringList({CannotConnect}));
    EXPECT_EQ(host.memo, QStringList({""}));
}

TEST_F(UpdateCheckTest, RefusedConnectionShowsCannotConnect) {
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener again leaves a number on which
    // nothing listens, so the connection is refused at once.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateCheckOptions options = Options();
    options.request.url = UpdateFileUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    CheckForUpdates(host, options);
    EXPECT_EQ(host.events, QStringList({CannotConnect}));
}

TEST_F(UpdateCheckTest, HugeAnswerIsReadOnlyToItsBound) {
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"
                            "[CurrentUserSettings]\nVersionInfo=20140916\r\n";
    server.Set(Path, {head, false, 64 * 1024 * 1024});
    host.answerYes = false;
    CheckForUpdates(host, Options());
    EXPECT_EQ(host.events, QStringList({"time", Found}));
    // mid(1) skips the localisation line, and joining with CRLF restores the separators lost in
    // splitting, so the size is that of the text kept: 65536 characters. The version stands at the
    // start, inside the bound, so the update is still found.
    EXPECT_EQ(host.memo.mid(1).join(QStringLiteral("\r\n")).size(), 64 * 1024);
}

TEST_F(UpdateCheckTest, FailedTimeWriteEndsTheCheckBeforeAnyMessage) {
    server.Set(Path, {LocalHttpServer::Ok("[CurrentUserSettings]\nVersionInfo=20140916")});
    host.failTimeWrite = true;
    EXPECT_THROW(CheckForUpdates(host, Options()), std::runtime_error);
    // The time is written before the user is told anything, so when that write throws, the
    // exception reaches the caller and no message has been shown.
    EXPECT_TRUE(host.events.isEmpty());
}

TEST(UpdateServerUrl, BaseUrlFromEnvironmentOverridesTheBuiltIn) {
    // The trailing slash must not be doubled when the path is appended.
    qputenv("LTK_UPDATE_SERVER", "http://127.0.0.1:8080/");
    EXPECT_EQ(DefaultUpdateCheckOptions().request.url.toString(),
              "http://127.0.0.1:8080/images/download_area/VelkLTK/UserSettings.ini");
    // An empty variable counts as unset: the built-in host is used again.
    qputenv("LTK_UPDATE_SERVER", "");
    EXPECT_EQ(DefaultUpdateCheckOptions().request.url.path(), "/images/download_area/VelkLTK/UserSettings.ini");
    EXPECT_NE(DefaultUpdateCheckOptions().request.url.host(), "127.0.0.1");
    qunsetenv("LTK_UPDATE_SERVER");
    const UpdateCheckOptions defaults = DefaultUpdateCheckOptions();
    EXPECT_EQ(defaults.request.timeout, 15s);
    EXPECT_EQ(defaults.request.maxAnswerBytes, 64 * 1024);
}

// "[CurrentUserSettings]" and its line feed take 22 characters and "VersionInfo=" takes 12, so the
// version begins after 34. Longer digits are cut at eight, fewer are accepted, and a non-digit
// among them or a line that ends too early gives the unreadable value.
TEST(FixedPositionVersion, ReadsEightCharactersFromColumn35) {
    const QString prefix = QStringLiteral("[CurrentUserSettings]\nVersionInfo=");
    ASSERT_EQ(prefix.size(), 34);
    EXPECT_EQ(VersionAtFixedPosition(prefix + "20140916"), 20140916);
    EXPECT_EQ(VersionAtFixedPosition(prefix + "201409161234"), 20140916);
    EXPECT_EQ(VersionAtFixedPosition(prefix + "2014"), 2014);
    EXPECT_EQ(VersionAtFixedPosition(prefix), UnreadableRemoteVersion);
    EXPECT_EQ(VersionAtFixedPosition(QStringLiteral("VersionInfo=20140916")), UnreadableRemoteVersion);
    EXPECT_EQ(VersionAtFixedPosition(prefix + "2014x916"), UnreadableRemoteVersion);
}

}  // namespace
