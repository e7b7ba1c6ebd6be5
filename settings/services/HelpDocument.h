#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Why the guide could not be shown: it is not where it was looked for, or no
// application of the desktop took it.
enum class HelpProblem { Missing, NoViewer };

// Opens the guide `helpFileName` with the desktop's associated application,
// from the first of HelpDocumentPlaces (the current directory's, then
// `programFolder`'s Help folder) where it is. A name that is not a plain file
// name opens nothing; an empty name opens the Help folder itself. `failed`
// receives the problem and where: at once when the guide is in none of the
// places (every place looked at, one a line), later (see OpenWithDesktop)
// with the path opened when no application took the document.
void OpenHelpDocument(const QString& helpFileName, const QString& programFolder,
                      std::function<void(HelpProblem problem, const QString& path)> failed = {});

// The absolute path of `helpFileName` in the Help folder under `folder`;
// empty when the name is not a plain file name (a path separator, "." or
// "..").
std::optional<QString> HelpDocumentPath(const QString& helpFileName, const QString& folder);

// Where the guide is looked for, in this order: under the current directory
// (the place the guide has always been looked for, which the desktop entry
// makes the program folder), then under the program folder, where the
// installation keeps Help/ beside the program, so Help also works when the
// program was started from another folder or through its link in bin/. One
// place when the two folders are one; none for a name that is not plain.
QStringList HelpDocumentPlaces(const QString& helpFileName, const QString& currentDirectory,
                               const QString& programFolder);
