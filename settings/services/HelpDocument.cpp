/*
 * Turns a guide's file name into candidate paths under two folders and hands the first that exists
 * to the desktop. The name is checked before any path is built from it, and a refused name leaves
 * no candidates, which ends the call without a report.
 */
#include "HelpDocument.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "ExternalProgram.h"

namespace {

bool IsPlainFileName(const QString& name) {
    if (name == u"." || name == u"..") return false;
    // Without separators the name cannot lead out of the Help folder.
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

}  // namespace

std::optional<QString> HelpDocumentPath(const QString& helpFileName, const QString& folder) {
    if (helpFileName.isEmpty()) return QDir(folder).absoluteFilePath(QStringLiteral("Help"));
    if (!IsPlainFileName(helpFileName)) return std::nullopt;
    return QDir(folder).absoluteFilePath(QStringLiteral("Help/") + helpFileName);
}

QStringList HelpDocumentPlaces(const QString& helpFileName, const QString& currentDirectory,
                               const QString& programFolder) {
    QStringList places;
    for (const QString& folder : {currentDirectory, programFolder}) {
        if (folder.isEmpty()) continue;  // no program folder known
        const auto path = HelpDocumentPath(helpFileName, folder);
        // The check looks at the name alone, so a name refused for one folder is refused for both.
        if (!path) return {};
        // Cleaned so that two spellings of one folder, such as "/opt/ltk/." and "/opt/ltk", give
        // one place; links are not resolved.
        const QString place = QDir::cleanPath(*path);
        if (!places.contains(place)) places << place;
    }
    return places;
}

void OpenHelpDocument(const QString& helpFileName, const QString& programFolder,
                      std::function<void(HelpProblem problem, const QString& path)> failed) {
    // Resolved here, so the current directory is the one the program was
    // started in, whatever the desktop's opener does with paths.
    const QStringList places = HelpDocumentPlaces(helpFileName, QDir::currentPath(), programFolder);
    if (places.isEmpty()) return;
    // Looked at first: an opener would only say it found no application.
    const auto found =
        std::find_if(places.begin(), places.end(), [](const QString& p) { return QFileInfo::exists(p); });
    if (found == places.end()) {
        if (failed) failed(HelpProblem::Missing, places.join(u'\n'));
        return;
    }
    std::function<void()> report;
    // Holds copies of the callback and the path, because it may run after this function has
    // returned.
    if (failed) report = [failed, where = *found] { failed(HelpProblem::NoViewer, where); };
    OpenWithDesktop(*found, std::move(report));
}
