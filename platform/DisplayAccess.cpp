/*
 * Sorts the state of the i2c-dev nodes into three answers. CheckDisplayAccess picks the folder and
 * the real open test; DisplayAccessIn does the search with whichever test it is handed. A node
 * counts as present by its name alone, before it is tried.
 */
#include "DisplayAccess.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsI2cDevNode(const QString& name) {
    static const QLatin1String prefix("i2c-");
    if (!name.startsWith(prefix) || name.size() == prefix.size()) return false;
    // isDigit also accepts digits of other scripts, hence the ASCII limit: "i2c-7" passes,
    // "i2c-7a" does not.
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (!name[i].isDigit() || name[i].unicode() > 0x7F) return false;
    return true;
}

bool OpensForReadingAndWriting(const QString& node) {
    // Opening an i2c-dev node only binds a client to the adapter: nothing is
    // sent on the bus until an address is chosen.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

DisplayAccess DisplayAccessIn(const QString& deviceFolder, const NodeOpens& opens) {
    bool anyNode = false;
    // Without QDir::System the listing would leave out device nodes.
    const QStringList names = QDir(deviceFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!IsI2cDevNode(name)) continue;
        anyNode = true;
        // One node that opens settles it; the rest are not tried.
        if (opens(QDir(deviceFolder).filePath(name))) return DisplayAccess::Usable;
    }
    return anyNode ? DisplayAccess::NotPermitted : DisplayAccess::NoDevices;
}

DisplayAccess CheckDisplayAccess() {
    if (!qEnvironmentVariableIsEmpty("DDCHELPER_SIMULATION")) return DisplayAccess::Usable;
    // A variable set to an empty text counts as unset.
    QString folder = qEnvironmentVariable(DeviceFolderVariable);
    if (folder.isEmpty()) folder = QStringLiteral("/dev");
    return DisplayAccessIn(folder, &OpensForReadingAndWriting);
}
