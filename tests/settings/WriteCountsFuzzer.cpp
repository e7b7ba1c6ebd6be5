// Any state file reads without harm into whole records, and what is read
// is written and read back unchanged.
#include <cstdint>
#include <cstdlib>

#include "WriteCounts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<DisplayWriteCounts> read =
        ParseWriteCounts(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (size_t i = 0; i < read.size(); ++i) {
        const WriteCounts& c = read[i].counts;
        if (!read[i].day.isValid() || c.matrixToday > c.matrixInAll || c.brightnessToday > c.brightnessInAll)
            std::abort();
        if (!read[i].key.serialNumber.isEmpty() && !read[i].key.where.isEmpty()) std::abort();
        for (size_t j = 0; j < i; ++j)
            if (read[j].key == read[i].key) std::abort();
    }
    if (ParseWriteCounts(FormatWriteCounts(read)) != read) std::abort();
    return 0;
}
