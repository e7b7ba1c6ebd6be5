#include "ExternalProgram.h"

#include "DetachedProcess.h"
#include "ProgramPaths.h"
#include "ProgramSearch.h"

#include <QDesktopServices>
#include <QDir>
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

void OpenWithDesktop(const QString& path) {
    // A relative path means the current folder, as the shell would take it;
    // a file URL has to be absolute for the desktop's opener.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}
