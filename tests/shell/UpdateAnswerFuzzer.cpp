// Any update server answer: the version rules never crash and give either a
// number read from the answer or the unreadable-version value.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "UpdateAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)VersionInfoOfAnswer(answer);
    for (const QString& line : answer.split(QStringLiteral("\r\n"))) {
        const int32_t version = VersionAtFixedPosition(line);
        // Eight characters hold at most eight digits with a sign.
        if (version != UnreadableRemoteVersion && (version > 99999999 || version < -9999999)) std::abort();
    }
    return 0;
}
