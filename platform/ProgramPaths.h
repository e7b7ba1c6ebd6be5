#pragma once

#include <QString>

// Full path of the running executable (/proc/self/exe).
QString ProgramFilePath();
// Folder of the running executable, ending in "/".
QString ProgramFolder();
// The XDG public-share directory (XDG_PUBLICSHARE_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, $HOME expanded), default $HOME/Public;
// never ends in "/".
QString PublicShareDirectory();
