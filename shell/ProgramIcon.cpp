#include "ProgramIcon.h"

namespace {
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
}

QIcon ProgramIcon() {
    static const QIcon icon = [] {
        QIcon all;
        for (const int size : kSizes)
            all.addFile(QStringLiteral(":/icons/LumenToneKeeper-%1.png").arg(size), QSize(size, size));
        return all;
    }();
    return icon;
}

QIcon SmallProgramIcon() {
    QIcon small;
    small.addFile(QStringLiteral(":/icons/LumenToneKeeper-%1.png").arg(kSizes[0]), QSize(kSizes[0], kSizes[0]));
    return small;
}
