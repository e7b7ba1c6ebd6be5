#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <functional>

// Decodes a PNG image a band of rows at a time, so that a large picture can be
// painted or measured without ever holding all of its pixels. Every band is
// ARGB32_Premultiplied, as wide as the picture and `bandRows` high (the last
// one may be lower); `band` is valid only during the call.
using PngBandVisitor = std::function<void(int top, const QImage& band)>;

// The picture's size from its header; an empty size when `png` is no PNG this
// reader takes (a malformed or interlaced one).
QSize PngSize(QByteArrayView png);
// Calls `visit` for each band from the top. False, with a clear reason in
// `error` when given, if `png` is malformed or interlaced; the bands visited
// before the fault stay visited.
bool ForEachPngBand(QByteArrayView png, int bandRows, const PngBandVisitor& visit, QString* error = nullptr);
