#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

// The drawing surface handed to owner-draw events: a font, a font colour and
// a brush colour over a QPainter, with VCL's TCanvas operations.
class TCanvas {
public:
    TCanvas(QPainter& painter, const QFont& font);

    QFont Font;
    QColor FontColor = Qt::black;
    QColor BrushColor = Qt::white;

    void FillRect(const QRect& rect);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Text with its top-left corner at (x, y), on the brush colour.
    void TextOut(int x, int y, const QString& text);

private:
    QPainter& painter_;
};
