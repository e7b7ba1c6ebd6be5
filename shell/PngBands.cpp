#include "PngBands.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// libpng reports a fault by a long jump back into the function that called
// it. Each call that may fault sits in a small function of its own that owns
// no C++ objects, so the jump never skips a destructor.
struct PngSource {
    const uchar* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char message[160] = {};
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position) png_error(png, "the image data ends too soon");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void StoreError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the header and asks for 32-bit pixels in QRgb's memory order.
bool ReadHeader(PngReader& r, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_info(r.png, r.info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, width, height, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE) {
        std::snprintf(r.source.message, sizeof r.source.message, "interlaced images are not read by bands");
        return false;
    }
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(r.png);
    if (!alpha) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
#else
    if (alpha)
        png_set_swap_alpha(r.png);
    else
        png_set_filler(r.png, 0xFF, PNG_FILLER_BEFORE);
#endif
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != size_t(*width) * 4) {
        std::snprintf(r.source.message, sizeof r.source.message, "unexpected row layout");
        return false;
    }
    return true;
}

bool ReadRow(PngReader& r, png_bytep row) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_row(r.png, row, nullptr);
    return true;
}

// Pictures beyond this are not splash pictures; refusing them keeps a broken
// header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 8192;

bool Open(PngReader& r, QByteArrayView png, png_uint_32* width, png_uint_32* height) {
    r.source.data = reinterpret_cast<const uchar*>(png.data());
    r.source.size = size_t(png.size());
    if (png.size() < 8 || png_sig_cmp(r.source.data, 0, 8) != 0) {
        std::snprintf(r.source.message, sizeof r.source.message, "not a PNG image");
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.source, &StoreError, &IgnoreWarning);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    png_set_read_fn(r.png, &r.source, &ReadFromMemory);
    png_set_user_limits(r.png, kMaxSide, kMaxSide);
    return ReadHeader(r, width, height);
}

void Premultiply(QRgb* line, int width) {
    for (int x = 0; x < width; ++x) line[x] = qPremultiply(line[x]);
}

}  // namespace

QSize PngSize(QByteArrayView png) {
    PngReader reader;
    png_uint_32 width = 0, height = 0;
    if (!Open(reader, png, &width, &height)) return {};
    return QSize(int(width), int(height));
}

bool ForEachPngBand(QByteArrayView png, int bandRows, const PngBandVisitor& visit, QString* error) {
    PngReader reader;
    png_uint_32 width = 0, height = 0;
    bool ok = Open(reader, png, &width, &height) && bandRows > 0;
    if (ok) {
        QImage band(int(width), std::min(bandRows, int(height)), QImage::Format_ARGB32_Premultiplied);
        for (int top = 0; ok && top < int(height); top += band.height()) {
            const int rows = std::min(band.height(), int(height) - top);
            for (int y = 0; ok && y < rows; ++y) {
                ok = ReadRow(reader, band.scanLine(y));
                if (ok) Premultiply(reinterpret_cast<QRgb*>(band.scanLine(y)), int(width));
            }
            if (!ok) break;
            if (rows == band.height())
                visit(top, band);
            else
                visit(top, QImage(band.constBits(), int(width), rows, band.bytesPerLine(), band.format()));
        }
    }
    if (!ok && error) *error = QString::fromUtf8(reader.source.message[0] ? reader.source.message : "cannot read");
    return ok;
}
