// SPDX-License-Identifier: GPL-3.0-or-later
#include "icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace pictures {

namespace {

// Geometry on a 64 x 64 grid. Each outline is a list of commands so that the
// raster and the SVG are drawn from the very same numbers.
struct Command {
    char op;  // 'M' move, 'L' line, 'Q' quadratic curve (control, end), 'Z' close
    double v[4];
};
using Outline = std::vector<Command>;

constexpr double kTileLeft = 1;
constexpr double kTileSize = 62;
constexpr double kTileRight = kTileLeft + kTileSize;
constexpr double kCornerLeg = 19;
const char* const kTileDark = "#bdbdbd";
const char* const kTileLight = "#f6f6f6";

// The character five in four brush strokes; the top bar and the middle turn
// end in small triangular tips.
const std::vector<Outline>& FiveStrokes() {
    static const std::vector<Outline> strokes = {
        // top horizontal
        {{'M', {9, 16}},
         {'Q', {9, 11.5, 14, 11.5}},
         {'L', {43, 10}},
         {'L', {46.5, 5.5}},
         {'L', {53, 12}},
         {'Q', {52, 15.5, 47, 15.5}},
         {'L', {15, 17.5}},
         {'Q', {9, 18.5, 9, 16}},
         {'Z', {}}},
        // vertical, leaning slightly left
        {{'M', {26, 15}}, {'L', {34, 14}}, {'L', {30.5, 31}}, {'L', {23, 31}}, {'Z', {}}},
        // middle horizontal turning down
        {{'M', {15, 30.5}},
         {'Q', {15, 27, 19, 27}},
         {'L', {40, 26}},
         {'L', {43.5, 21.5}},
         {'L', {50.5, 28}},
         {'Q', {49.5, 30, 48, 31}},
         {'L', {45.5, 49.5}},
         {'L', {38.5, 49.5}},
         {'L', {40.5, 32.2}},
         {'L', {19.5, 33.2}},
         {'Q', {15, 33.6, 15, 30.5}},
         {'Z', {}}},
        // bottom horizontal, a long brush stroke thinning to the right
        {{'M', {5, 52}},
         {'Q', {5, 47.8, 10, 47.8}},
         {'L', {47, 46.4}},
         {'Q', {53.5, 46, 54.5, 49.5}},
         {'Q', {54, 53, 48.5, 53.4}},
         {'L', {10.5, 55.6}},
         {'Q', {5, 56, 5, 52}},
         {'Z', {}}},
    };
    return strokes;
}

const Outline& CornerTriangle() {
    static const Outline triangle = {{'M', {kTileRight, kTileRight - kCornerLeg}},
                                     {'L', {kTileRight, kTileRight}},
                                     {'L', {kTileRight - kCornerLeg, kTileRight}},
                                     {'Z', {}}};
    return triangle;
}

QPainterPath ToPath(const Outline& outline) {
    QPainterPath path;
    for (const Command& c : outline) {
        switch (c.op) {
        case 'M': path.moveTo(c.v[0], c.v[1]); break;
        case 'L': path.lineTo(c.v[0], c.v[1]); break;
        case 'Q': path.quadTo(c.v[0], c.v[1], c.v[2], c.v[3]); break;
        default: path.closeSubpath(); break;
        }
    }
    return path;
}

QByteArray ToSvgPath(const Outline& outline) {
    QByteArray d;
    for (const Command& c : outline) {
        if (!d.isEmpty()) d += ' ';
        d += c.op;
        const int count = c.op == 'Q' ? 4 : c.op == 'Z' ? 0 : 2;
        for (int i = 0; i < count; ++i) {
            d += (i % 2 == 0 ? (i == 0 ? "" : " ") : ",");
            d += QByteArray::number(c.v[i], 'g', 6);
        }
    }
    return d;
}

}  // namespace

QImage RenderIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Keep the tile's edges on whole pixels at every size: a one-pixel clear
    // margin, the design scaled into what is left.
    const double k = (size - 2) / kTileSize;
    p.translate(1 - kTileLeft * k, 1 - kTileLeft * k);
    p.scale(k, k);
    p.setPen(Qt::NoPen);

    QLinearGradient tile(kTileLeft, 0, kTileRight, 0);
    tile.setColorAt(0, QColor(kTileDark));
    tile.setColorAt(1, QColor(kTileLight));
    p.setBrush(tile);
    p.drawRect(QRectF(kTileLeft, kTileLeft, kTileSize, kTileSize));

    p.setBrush(Qt::black);
    p.drawPath(ToPath(CornerTriangle()));
    for (const Outline& stroke : FiveStrokes()) p.drawPath(ToPath(stroke));
    p.end();
    return image;
}

QByteArray IconSvg() {
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
        "viewBox=\"0 0 64 64\">\n";
    svg += "  <defs>\n";
    svg += "    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"" + QByteArray::number(kTileLeft) +
           "\" y1=\"0\" x2=\"" + QByteArray::number(kTileRight) + "\" y2=\"0\">\n";
    svg += QByteArray("      <stop offset=\"0\" stop-color=\"") + kTileDark + "\"/>\n";
    svg += QByteArray("      <stop offset=\"1\" stop-color=\"") + kTileLight + "\"/>\n";
    svg += "    </linearGradient>\n";
    svg += "  </defs>\n";
    svg += "  <rect x=\"" + QByteArray::number(kTileLeft) + "\" y=\"" + QByteArray::number(kTileLeft) + "\" width=\"" +
           QByteArray::number(kTileSize) + "\" height=\"" + QByteArray::number(kTileSize) +
           "\" fill=\"url(#tile)\"/>\n";
    svg += "  <path fill=\"#000000\" d=\"" + ToSvgPath(CornerTriangle()) + "\"/>\n";
    for (const Outline& stroke : FiveStrokes()) {
        svg += "  <path fill=\"#000000\" d=\"" + ToSvgPath(stroke) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace pictures
