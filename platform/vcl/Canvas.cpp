/*
 * Draws on a borrowed QPainter, which must outlive the canvas. Font and the colours are read at
 * each call, so a change affects only later drawing.
 */
#include "Canvas.h"

#include <QFontMetrics>

TCanvas::TCanvas(QPainter& painter, const QFont& font) : Font(font), painter_(painter) {}

void TCanvas::FillRect(const QRect& rect) { painter_.fillRect(rect, BrushColor); }

int TCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(Font, painter_.device()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString& text) const {
    Q_UNUSED(text);
    return QFontMetrics(Font, painter_.device()).height();
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    const QFontMetrics metrics(Font, painter_.device());
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), BrushColor);
    painter_.setFont(Font);
    painter_.setPen(FontColor);
    // drawText takes a baseline, not a top edge: y 10 with an ascent of 12 draws at 22.
    painter_.drawText(x, y + metrics.ascent(), text);
}
