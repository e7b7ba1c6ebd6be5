#include "PngBands.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstring>

namespace {

// A picture whose every pixel differs, with alpha from clear to opaque.
QImage Sample(QImage::Format format, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 7) & 0xFF, (y * 11) & 0xFF, (x + y) & 0xFF, (x * 3 + y * 5) & 0xFF));
    return image.convertToFormat(format);
}

QByteArray AsPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// The bands put together again, and how many there were.
std::pair<QImage, int> Reassembled(const QByteArray& png, int bandRows) {
    const QSize size = PngSize(png);
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    int bands = 0;
    int expectedTop = 0;
    EXPECT_TRUE(ForEachPngBand(png, bandRows, [&](int top, const QImage& band) {
        EXPECT_EQ(top, expectedTop);
        EXPECT_EQ(band.width(), size.width());
        EXPECT_LE(band.height(), bandRows);
        EXPECT_EQ(band.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(whole.scanLine(top + y), band.constScanLine(y), size_t(band.bytesPerLine()));
        expectedTop = top + band.height();
        ++bands;
    }));
    EXPECT_EQ(expectedTop, size.height());
    return {whole, bands};
}

}  // namespace

// The bands hold exactly what Qt's own decoder gives, for every colour type
// Qt writes (with and without alpha, grey, a palette), and a last band that
// is lower than the others.
TEST(PngBands, BandsMatchTheWholeDecodedPicture) {
    const struct {
        QImage::Format format;
        int width, height, bandRows, bands;
    } cases[] = {
        {QImage::Format_ARGB32, 37, 70, 32, 3},
        {QImage::Format_RGB32, 20, 64, 32, 2},
        {QImage::Format_Grayscale8, 9, 5, 32, 1},
        {QImage::Format_Indexed8, 16, 33, 8, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        const QImage source = Sample(c.format, c.width, c.height);
        const QByteArray png = AsPng(source);
        ASSERT_EQ(PngSize(png), QSize(c.width, c.height));
        const auto [whole, bands] = Reassembled(png, c.bandRows);
        EXPECT_EQ(bands, c.bands);
        const QImage expected = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(whole, expected);
    }
}

// A broken or foreign file is refused with a reason and never crashes; the
// bands read before a fault in the data stay read.
TEST(PngBands, MalformedDataIsRefused) {
    const QByteArray png = AsPng(Sample(QImage::Format_ARGB32, 64, 64));
    const QByteArray cases[] = {
        QByteArray(), QByteArray("GIF89a not a png at all"), png.left(8), png.left(40), png.left(png.size() / 2),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        QString error;
        int rows = 0;
        EXPECT_FALSE(ForEachPngBand(
            bytes, 16, [&](int, const QImage& band) { rows += band.height(); }, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_LT(rows, 64);
    }
    EXPECT_TRUE(PngSize(QByteArray("\x89PNG\r\n\x1a\n", 8)).isEmpty());
    QByteArray corrupt = png;
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5A);
    QString error;
    EXPECT_FALSE(ForEachPngBand(
        corrupt, 16, [](int, const QImage&) {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
