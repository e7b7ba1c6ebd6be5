#pragma once

#include <QString>
#include <functional>
#include <optional>

// Why the guide could not be shown: it is not where it was looked for, or no
// application of the desktop took it.
enum class HelpProblem { Missing, NoViewer };

// Opens "./Help/" + helpFileName (relative to the current directory) with the
// desktop's associated application. A name that is not a plain file name
// opens nothing; an empty name opens the Help folder itself. `failed`
// receives the problem and the absolute path: at once when nothing is there,
// later (see OpenWithDesktop) when no application took the document.
void OpenHelpDocument(const QString& helpFileName,
                      std::function<void(HelpProblem problem, const QString& path)> failed = {});

// The absolute path OpenHelpDocument opens for `helpFileName`, resolved
// against `currentDirectory`; empty when the name is not a plain file name
// (a path separator, "." or "..").
std::optional<QString> HelpDocumentPath(const QString& helpFileName, const QString& currentDirectory);
