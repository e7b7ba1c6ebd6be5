/*
 * Fetches the update file, shows its text in the host's memo, then compares the version found
 * there with the program's own. The memo is part of the data path: the line for the fixed-position
 * rule is read back from it, so the answer must be appended first. Every outcome reaches the user
 * through the host.
 */
#include "UpdateCheck.h"

#include "ExternalProgram.h"
#include "ProgramTexts.h"  // ProgramVersionNumber
#include "UpdateAnswer.h"

namespace {

constexpr char UpdateFilePath[] = "/images/download_area/VelkLTK/UserSettings.ini";
constexpr char UpdaterCommandLine[] = "Updater.exe";

enum MessageEntry { CannotConnect = 2, LatestVersion = 3, UpdateFound = 5 };

// The memo's first two lines after the localisation line are the answer's
// first two lines; a CR/LF answer puts "VersionInfo" on line 2 alone, where
// the fixed-position rule cannot read it, so the answer's own INI line wins.
int32_t RemoteVersion(const QString& answer, const QString& memoLine) {
    if (const auto fromSection = VersionInfoOfAnswer(answer)) return *fromSection;
    return VersionAtFixedPosition(memoLine);
}

}  // namespace

QUrl UpdateFileUrl(const QString& serverBaseUrl) {
    QString base = serverBaseUrl.trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    // The path starts with a slash, so those at the end of the base are cut first.
    return QUrl(base + QLatin1String(UpdateFilePath));
}

UpdateCheckOptions DefaultUpdateCheckOptions() {
    QString base = qEnvironmentVariable("LTK_UPDATE_SERVER");
    if (base.trimmed().isEmpty()) base = QStringLiteral(LTK_UPDATE_SERVER_BASE_URL);
    UpdateCheckOptions options;
    options.request.url = UpdateFileUrl(base);
    options.startProgram = [](const QString& commandLine) { StartExternalProgram(commandLine); };
    return options;
}

void CheckForUpdates(UpdateCheckHost& host) { CheckForUpdates(host, DefaultUpdateCheckOptions()); }

void CheckForUpdates(UpdateCheckHost& host, const UpdateCheckOptions& options) {
    const UpdateResponse response = FetchUpdateFile(options.request);
    const QString answer = QString::fromUtf8(response.body);
    // Done before the status is judged, so the text of an answer with a status other than 200
    // still shows in the memo.
    if (response.bodyRead) host.AppendToInformationMemo(answer);
    if (!response.bodyRead || response.statusCode != 200) {
        host.ShowFailureMessage(host.Message(CannotConnect));
        return;
    }

    QString line = host.InformationMemoLine(2);
    if (line.isEmpty()) line = host.InformationMemoLine(1);
    if (line.isEmpty()) {
        host.ShowFailureMessage(host.Message(CannotConnect));
        return;
    }

    const int32_t remote = RemoteVersion(answer, line);
    host.WriteLastUpdateCheckTime(QDateTime::currentDateTime());
    // An equal version counts as the latest, and so does an unreadable one: 20120101 is below
    // 20140915.
    if (remote <= ProgramVersionNumber) {
        host.ShowMessage(host.Message(LatestVersion));
        return;
    }
    if (host.AskYesCancel(host.Message(UpdateFound))) {
        if (options.startProgram) options.startProgram(QLatin1String(UpdaterCommandLine));
        host.TerminateApplication();
    }
}
