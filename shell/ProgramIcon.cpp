/*
 * Builds icons from PNG resources, one QSize per file; the full icon is made on first use and
 * kept, the small one anew on each call.
 */
#include "ProgramIcon.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

void AddSize(QIcon& icon, int size) {
    icon.addFile(QStringLiteral(":/icons/LumenToneKeeper-%1.png").arg(size), QSize(size, size));
}

}  // namespace

QIcon ProgramIcon() {
    static const QIcon icon = [] {
        QIcon all;
        for (const int size : kSizes) AddSize(all, size);
        return all;
    }();
    return icon;
}

QIcon SmallProgramIcon() {
    QIcon small;
    AddSize(small, kSizes[0]);
    return small;
}
