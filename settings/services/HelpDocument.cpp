#include "HelpDocument.h"

#include <QDir>
#include <QFileInfo>

#include "ExternalProgram.h"

namespace {

bool IsPlainFileName(const QString& name) {
    if (name == u"." || name == u"..") return false;
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

}  // namespace

std::optional<QString> HelpDocumentPath(const QString& helpFileName, const QString& currentDirectory) {
    if (helpFileName.isEmpty()) return QDir(currentDirectory).absoluteFilePath(QStringLiteral("Help"));
    if (!IsPlainFileName(helpFileName)) return std::nullopt;
    return QDir(currentDirectory).absoluteFilePath(QStringLiteral("Help/") + helpFileName);
}

void OpenHelpDocument(const QString& helpFileName,
                      std::function<void(HelpProblem problem, const QString& path)> failed) {
    // Resolved here, so the document is looked for under the directory the
    // program was started in, whatever the desktop's opener does with paths.
    const auto path = HelpDocumentPath(helpFileName, QDir::currentPath());
    if (!path) return;
    // Looked at first: an opener would only say it found no application.
    if (!QFileInfo::exists(*path)) {
        if (failed) failed(HelpProblem::Missing, *path);
        return;
    }
    std::function<void()> report;
    if (failed) report = [failed, where = *path] { failed(HelpProblem::NoViewer, where); };
    OpenWithDesktop(*path, std::move(report));
}
