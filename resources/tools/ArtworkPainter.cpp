/*
 * Draws the program icon and the splash picture on transparent images, from back to front, so each
 * later shape covers the earlier ones. The icon's measures are fractions of the requested size,
 * with lower limits for its line widths, while the splash is laid out in fixed pixels around its
 * card. Both use the same warm-to-cool gradient and the same monitor drawing. PaintMonitor leaves
 * its own pen and brush in the painter, so the splash sets both again after calling it.
 */
#include "ArtworkPainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "BrandColour.h"

namespace {

// Colours of the panel: purple accent, its light line, the window greys.
const QColor Accent(ltk::BrandPurple.red, ltk::BrandPurple.green, ltk::BrandPurple.blue);
const QColor AccentLine(155, 37, 254);
const QColor WindowGrey(0x3F, 0x3F, 0x3F);
const QColor PanelGrey(0x4A, 0x4A, 0x4A);
const QColor Warm(255, 170, 60);
const QColor Neutral(255, 244, 229);
const QColor Cool(120, 170, 255);

// The callers give both points the same y, so the colour depends on x alone; beyond the two points
// the end colours continue.
QLinearGradient LightGradient(QPointF from, QPointF to) {
    QLinearGradient g(from, to);
    g.setColorAt(0.0, Warm);
    g.setColorAt(0.5, Neutral);
    g.setColorAt(1.0, Cool);
    return g;
}

// A monitor outline with a stand, in a box of `w` x `h` at `origin`.
void PaintMonitor(QPainter& p, QPointF origin, qreal w, qreal h, qreal line) {
    // The screen takes the upper 72% of the box, the neck ends at 90% and the foot lies at 92%:
    // with h = 200 that is 144, 180 and 184 below the origin.
    const QRectF screen(origin.x(), origin.y(), w, h * 0.72);
    p.setPen(QPen(Qt::white, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient fill(screen.topLeft(), screen.bottomRight());
    fill.setColorAt(0.0, QColor(70, 60, 90));
    fill.setColorAt(1.0, QColor(35, 35, 45));
    p.setBrush(fill);
    p.drawRoundedRect(screen, line * 1.5, line * 1.5);
    const qreal neckX = origin.x() + w / 2;
    p.drawLine(QPointF(neckX, screen.bottom()), QPointF(neckX, origin.y() + h * 0.9));
    p.drawLine(QPointF(neckX - w * 0.2, origin.y() + h * 0.92), QPointF(neckX + w * 0.2, origin.y() + h * 0.92));
}

}  // namespace

QImage PaintProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    QLinearGradient back(0, 0, 0, s);
    back.setColorAt(0.0, Accent.lighter(115));
    back.setColorAt(1.0, WindowGrey);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.2, s * 0.2);

    // The arc of room light, warm on the left to cool on the right.
    const qreal arcLine = qMax<qreal>(1.5, s * 0.09);
    // The 9% width would be 1.44 at size 16, so the limit of 1.5 applies there.
    p.setPen(QPen(QBrush(LightGradient({s * 0.15, 0}, {s * 0.85, 0})), arcLine, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 20 degrees and sweeping 140 ends at 160, which keeps the arc even about the top.
    p.drawArc(QRectF(s * 0.16, s * 0.12, s * 0.68, s * 0.6), 20 * 16, 140 * 16);

    PaintMonitor(p, {s * 0.25, s * 0.36}, s * 0.5, s * 0.5, qMax<qreal>(1.0, s * 0.045));
    return image;
}

QImage PaintSplashPicture() {
    constexpr int width = 990;
    constexpr int height = 712;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The card, with a soft shadow below it; everything outside stays clear.
    const QRectF card(45, 40, 900, 620);
    // Twelve faint layers, the widest first, pile up towards the card: the outermost pixels get
    // one layer, those near the edge all twelve. The corner radius grows with the layer, so the
    // corners stay parallel.
    for (int i = 12; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 6));
        p.drawRoundedRect(card.translated(0, 8).adjusted(-i, -i, i, i), 36 + i, 36 + i);
    }
    QLinearGradient back(card.topLeft(), card.bottomLeft());
    back.setColorAt(0.0, PanelGrey);
    back.setColorAt(1.0, QColor(0x2A, 0x2A, 0x2A));
    p.setBrush(back);
    p.drawRoundedRect(card, 36, 36);

    // Rays of light over the card's upper half.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(card, 36, 36);
    p.setClipPath(clip);
    // This centre is 300 below the card's top and the glow reaches 420, so only the clip keeps it
    // from spilling past the top and bottom edges.
    const QPointF sun(card.center().x(), card.top() + 300);
    QRadialGradient glow(sun, 420);
    glow.setColorAt(0.0, QColor(255, 235, 200, 120));
    glow.setColorAt(1.0, QColor(255, 235, 200, 0));
    p.setBrush(glow);
    p.drawEllipse(sun, 420, 420);
    for (int ring = 0; ring < 3; ++ring) {
        // The radii are 190, 236 and 282, the widths 14, 11 and 8, and the alphas 255, 185 and
        // 115, so the light thins outwards.
        const qreal r = 190 + ring * 46;
        QPen pen(QBrush(LightGradient({sun.x() - r, 0}, {sun.x() + r, 0})), 14 - ring * 3, Qt::SolidLine, Qt::RoundCap);
        QColor fade(255, 255, 255, 255 - ring * 70);
        p.setOpacity(fade.alphaF());
        p.setPen(pen);
        p.drawArc(QRectF(sun.x() - r, sun.y() - r, 2 * r, 2 * r), 25 * 16, 130 * 16);
    }
    p.setOpacity(1.0);
    p.restore();

    PaintMonitor(p, {sun.x() - 110, sun.y() - 120}, 220, 200, 7);

    // The accent line under the monitor, as under the panel's tabs.
    p.setPen(Qt::NoPen);
    p.setBrush(AccentLine);
    p.drawRect(QRectF(card.left() + 150, card.top() + 410, card.width() - 300, 3));

    QFont title(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so the text fits the fixed layout at any screen resolution.
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(card.left(), card.top() + 430, card.width(), 80), Qt::AlignCenter,
               QStringLiteral("Lumen Tone Keeper"));

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(22);
    p.setFont(subtitle);
    p.setPen(QColor(220, 210, 235));
    p.drawText(QRectF(card.left(), card.top() + 510, card.width(), 40), Qt::AlignCenter,
               QStringLiteral("Velk  \u00b7  the same picture in every light"));

    // The warm-to-cool band along the bottom edge.
    p.setBrush(LightGradient({card.left() + 150, 0}, {card.right() - 150, 0}));
    // The band runs from x = 195 to 795, the gradient's own end points, so it shows the full range
    // of colours.
    p.drawRoundedRect(QRectF(card.left() + 150, card.bottom() - 50, card.width() - 300, 10), 5, 5);
    return image;
}
