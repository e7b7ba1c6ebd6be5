// Any bytes as the splash picture: the band reader never crashes, and the
// bands it gives cover the picture from the top without gaps or overlap.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PngBands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView png(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize picture = PngSize(png);
    int next = 0;
    const bool ok = ForEachPngBand(png, 16, [&](int top, const QImage& band) {
        if (top != next || band.width() != picture.width() || band.height() < 1 || band.height() > 16) std::abort();
        next = top + band.height();
    });
    if (ok && next != picture.height()) std::abort();
    return 0;
}
