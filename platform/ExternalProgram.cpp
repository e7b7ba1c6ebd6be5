#include "ExternalProgram.h"

#include "DetachedProcess.h"
#include "ProgramPaths.h"
#include "ProgramSearch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

int StartExternalProgram(const QString& commandLine) {
    QStringList words = CommandLineWords(commandLine);
    if (words.isEmpty()) return 0;
    const QString name = words.takeFirst();
    const QString executable = FindProgram(name, ProgramFolder(), qEnvironmentVariable("PATH"));
    // A program that cannot be found or started is not reported.
    if (!executable.isEmpty()) (void)StartDetachedProcess(executable, name, words);
    return 0;
}

void OpenWithDesktop(const QString& path, std::function<void()> unopened) {
    // A relative path means the current folder, as the shell would take it;
    // a file URL has to be absolute for the desktop's opener.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QUrl url = QUrl::fromLocalFile(absolute);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url) && unopened) QTimer::singleShot(0, qApp, std::move(unopened));
        return;
    }
    // xdg-open's own verdict: 2 no such file, 3 no application for it, 4 the
    // desktop's opener failed. It may also run as long as the viewer does, so
    // only those codes count, whenever they come.
    auto* process = new QProcess(qApp);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, unopened](int code, QProcess::ExitStatus) {
        if ((code == 2 || code == 3 || code == 4) && unopened) unopened();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, unopened](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        if (unopened) unopened();
        process->deleteLater();
    });
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
}
