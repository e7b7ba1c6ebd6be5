#pragma once

#include <QString>
#include <functional>
#include <optional>

// Opens "./Help/" + helpFileName (relative to the current directory) with the
// desktop's associated application. A name that is not a plain file name
// opens nothing; an empty name opens the Help folder itself.
// `unopened` receives the absolute path when no application took the
// document (see OpenWithDesktop).
void OpenHelpDocument(const QString& helpFileName, std::function<void(const QString& path)> unopened = {});

// The absolute path OpenHelpDocument opens for `helpFileName`, resolved
// against `currentDirectory`; empty when the name is not a plain file name
// (a path separator, "." or "..").
std::optional<QString> HelpDocumentPath(const QString& helpFileName, const QString& currentDirectory);
