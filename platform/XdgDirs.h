#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The per-user folders of the XDG base-directory and user-dirs conventions.

// $HOME, or the account's home folder when $HOME is unset or empty.
QString HomeDirectory();
// $XDG_CONFIG_HOME when it is an absolute path, otherwise $HOME/.config.
QString XdgConfigHome();
// $XDG_STATE_HOME when it is an absolute path, otherwise $HOME/.local/state.
QString XdgStateHome();
// $XDG_RUNTIME_DIR when it is an absolute path, otherwise empty.
QString XdgRuntimeDir();

// Creates `folder` with every missing parent, each new one 0700 (less the
// umask) as the base-directory convention asks; folders already there keep
// their mode. True when `folder` is a folder afterwards.
bool MakePrivateFolders(const QString& folder);

// The folder that `variable` (e.g. "XDG_PUBLICSHARE_DIR") names in the text
// of a user-dirs.dirs file: the last line of the form
//   VARIABLE="$HOME/relative"   or   VARIABLE="/absolute"
// (backslash escapes the next character), "$HOME" replaced by `home`,
// trailing "/" removed. Empty when no line gives a usable folder.
QString UserDirFromText(const QByteArray& text, QByteArrayView variable, const QString& home);
