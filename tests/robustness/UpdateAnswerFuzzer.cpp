// The update server's answer as the update check reads it: appended to the
// information memo after its one localisation line (split at CR/LF pairs
// only), the version taken from memo line 2 or else line 1 at its fixed
// place, and the answer's own "VersionInfo" line.
#include <QApplication>
#include <cstdint>
#include <cstdlib>

#include "FuzzTimeCap.h"
#include "Memo.h"
#include "UpdateAnswer.h"

namespace {
TMemo* memo = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    PrependFuzzTimeCap(argc, argv, 60);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    memo = new TMemo(nullptr);
    memo->setUndoRedoEnabled(false);  // the program's memo keeps no history worth fuzzing
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    memo->SetLines({QString()});
    memo->AddLine(answer);
    QString line = memo->Line(2);
    if (line.isEmpty()) line = memo->Line(1);
    if (!line.isEmpty()) (void)VersionAtFixedPosition(line);
    (void)VersionInfoOfAnswer(answer);
    return 0;
}
