// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace pictures {

namespace {

// Top-left corners are those the key marker frames, so a marked key's frame
// lies exactly on the cell border.
struct LetterKey {
    char letter;
    int number;  // zone (tens) and position in the zone (units)
    int x;
    int y;
};

constexpr LetterKey kLetterKeys[] = {
    {'q', 35, 23, 10},   {'w', 34, 96, 10},   {'e', 33, 169, 10},  {'r', 32, 242, 10},  {'t', 31, 315, 10},
    {'y', 41, 388, 10},  {'u', 42, 461, 10},  {'i', 43, 534, 10},  {'o', 44, 607, 10},  {'p', 45, 680, 10},
    {'a', 15, 63, 83},   {'s', 14, 136, 83},  {'d', 13, 209, 83},  {'f', 12, 282, 83},  {'g', 11, 355, 83},
    {'h', 21, 428, 83},  {'j', 22, 501, 83},  {'k', 23, 574, 83},  {'l', 24, 647, 83},  {'x', 55, 171, 156},
    {'c', 54, 244, 156}, {'v', 53, 317, 156}, {'b', 52, 390, 156}, {'n', 51, 463, 156}, {'m', 25, 536, 156},
};
constexpr int kZKeyX = 98;
constexpr int kCommaKeyX = 609;
constexpr int kBottomRowY = 156;

const QColor kTealA(0x1F, 0x8F, 0x80);
const QColor kTealB(0x10, 0x88, 0x80);
const QColor kEdgeWhite(0xFF, 0xFF, 0xFF);
const QColor kEdgeGrey(0xCF, 0xCF, 0xC0);
const QColor kRootInk(0x00, 0x00, 0x7F);
const QColor kLabelInk(0x7F, 0x00, 0x00);
const QColor kBlankKey(0xBF, 0xBF, 0xBF);

QColor ZoneFill(int zone) {
    switch (zone) {
    case 1: return QColor(0xCA, 0xCA, 0xFF);   // horizontal stroke
    case 2: return QColor(0xCA, 0xFF, 0xFF);   // vertical stroke
    case 3: return QColor(0xFF, 0xFF, 0xD0);   // left-falling stroke
    case 4: return QColor(0xAC, 0xFF, 0xAC);   // dot
    default: return QColor(0xFF, 0xD6, 0xAC);  // turning stroke
    }
}

// Lattice noise from an integer hash: the same picture on every run.
double LatticeValue(int x, int y, std::uint32_t seed) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<double>(h & 0xFFFFu) / 65535.0;
}

double SmoothNoise(double x, double y, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    auto fade = [](double t) { return t * t * (3 - 2 * t); };
    const double fx = fade(x - x0);
    const double fy = fade(y - y0);
    const double top = LatticeValue(x0, y0, seed) * (1 - fx) + LatticeValue(x0 + 1, y0, seed) * fx;
    const double bottom = LatticeValue(x0, y0 + 1, seed) * (1 - fx) + LatticeValue(x0 + 1, y0 + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

// The noise is taken at chart coordinates, so every scale shows the same
// mottling; the fine grain stays one chart pixel large.
void PaintMottledBackground(QImage* image, int scale) {
    for (int y = 0; y < image->height(); ++y) {
        uchar* line = image->scanLine(y);
        const double cy = static_cast<double>(y) / scale;
        for (int x = 0; x < image->width(); ++x) {
            const double cx = static_cast<double>(x) / scale;
            double t = 0.55 * SmoothNoise(cx / 11.0, cy / 11.0, 1) + 0.30 * SmoothNoise(cx / 4.0, cy / 4.0, 2) +
                       0.15 * LatticeValue(x / scale, y / scale, 3);
            t = std::clamp((t - 0.5) * 1.8 + 0.5, 0.0, 1.0);
            auto mix = [t](int a, int b) { return static_cast<uchar>(std::lround(a * (1 - t) + b * t)); };
            line[3 * x + 0] = mix(kTealB.red(), kTealA.red());
            line[3 * x + 1] = mix(kTealB.green(), kTealA.green());
            line[3 * x + 2] = mix(kTealB.blue(), kTealA.blue());
        }
    }
}

// A key cap: white top and left edge, light grey edge inside it, flat fill.
void PaintKeyCap(QPainter& p, int x, int y, const QColor& fill) {
    p.fillRect(x, y, kKeySize, kKeySize, fill);
    p.fillRect(x, y, kKeySize, 1, kEdgeWhite);
    p.fillRect(x, y, 1, kKeySize, kEdgeWhite);
    p.fillRect(x + 1, y + 1, kKeySize - 1, 1, kEdgeGrey);
    p.fillRect(x + 1, y + 1, 1, kKeySize - 1, kEdgeGrey);
}

QFont MakeFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Draws text so that its inked area is centred on `centre`.
void DrawCentred(QPainter& p, const QString& text, const QFont& font, QPointF centre) {
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    p.setFont(font);
    p.drawText(centre - ink.center(), text);
}

// Places a root glyph by the font's em square rather than by its own ink, so
// that a top component such as a grass head stays at the top of its cell and
// the roots of a row share one baseline.
void DrawGlyphInEm(QPainter& p, const QString& glyph, const QFont& font, const QRectF& cell) {
    const QFontMetricsF metrics(font);
    const QRectF em = metrics.tightBoundingRect(QStringLiteral("\u56D7"));  // a full square frame
    const double baseline = cell.center().y() - em.center().y();
    const double left = cell.center().x() - metrics.horizontalAdvance(glyph) / 2;
    p.setFont(font);
    p.drawText(QPointF(left, baseline), glyph);
}

void DrawRoot(QPainter& p, const Root& root, const QRectF& cell, const QString& family, int pixels) {
    if (!root.glyph.isEmpty()) {
        DrawGlyphInEm(p, root.glyph, MakeFont(family, pixels), cell);
        return;
    }
    // Drawn shapes cover about as much of the cell as a glyph's ink would.
    const double inset = cell.width() * 0.07;
    const QRectF box = cell.adjusted(inset, inset, -inset, -inset);
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 100.0, box.height() / 100.0);
    QPen pen(kRootInk, std::max(1.0, pixels * 0.085) * 100.0 / box.width());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(root.shape);
    p.restore();
}

// Where a key's roots go: the key-name root in a square box at the top left,
// the others in cells beside it and then below it, above the labels.
struct KeyLayout {
    QRectF nameBox;
    int namePixels = 0;
    int rootPixels = 0;
    std::vector<QRectF> cells;
};

constexpr double kInner = 3;         // margin inside the key's edges
constexpr double kRootsBottom = 52;  // the labels start below this
constexpr int kRootGap = 1;

// Lays out cells of `size` pixels; false if `count` of them do not fit.
bool FitCells(double nameBox, int size, int count, std::vector<QRectF>* cells) {
    const QRectF beside(kInner + nameBox + 1, kInner, kKeySize - 2 - (kInner + nameBox + 1), nameBox);
    const QRectF below(kInner, kInner + nameBox + 2, kKeySize - 2 - kInner, kRootsBottom - (kInner + nameBox + 2));
    cells->clear();
    for (const QRectF& r : {beside, below}) {
        const int cols = static_cast<int>((r.width() + kRootGap) / (size + kRootGap));
        const int rows = static_cast<int>((r.height() + kRootGap) / (size + kRootGap));
        if (cols == 0 || rows == 0) continue;
        // Spread the cells evenly so that keys with few roots do not look cramped.
        const double dx = r.width() / cols;
        const double dy = r.height() / rows;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                cells->emplace_back(
                    r.left() + col * dx + (dx - size) / 2, r.top() + row * dy + (dy - size) / 2, size, size);
            }
        }
    }
    if (static_cast<int>(cells->size()) < count) return false;
    cells->resize(count);
    return true;
}

// The full-size key-name root with the largest roots that fit beside it; a
// key too crowded for legible roots gets a smaller key-name root instead.
KeyLayout LayOutKey(int count) {
    struct Choice {
        double nameBox;
        int namePixels;
        int minRoot;
    };
    constexpr Choice kChoices[] = {{28, 26, 11}, {23, 21, 10}, {20, 18, 8}};
    KeyLayout layout;
    for (const Choice& c : kChoices) {
        for (int size = 13; size >= c.minRoot; --size) {
            if (FitCells(c.nameBox, size, count, &layout.cells)) {
                layout.nameBox = QRectF(kInner, kInner, c.nameBox, c.nameBox);
                layout.namePixels = c.namePixels;
                layout.rootPixels = size;
                return layout;
            }
        }
    }
    throw std::runtime_error("a key has more roots than fit on it");
}

void DrawLetterKey(QPainter& p, const LetterKey& key, const std::vector<Root>& roots, const QString& family) {
    PaintKeyCap(p, key.x, key.y, ZoneFill(key.number / 10));
    const QPointF origin(key.x, key.y);

    const KeyLayout layout = LayOutKey(static_cast<int>(roots.size()) - 1);
    p.setPen(kRootInk);
    DrawRoot(p, roots.front(), layout.nameBox.translated(origin), family, layout.namePixels);
    for (size_t i = 0; i < layout.cells.size(); ++i) {
        p.setPen(kRootInk);
        DrawRoot(p, roots[i + 1], layout.cells[i].translated(origin), family, layout.rootPixels);
    }

    // Zone-and-position number at the bottom left, the letter at the bottom right.
    const QFont label = MakeFont(family, 10, true);
    const QFontMetricsF metrics(label);
    const double baseline = key.y + kKeySize - 3;
    p.setFont(label);
    p.setPen(kLabelInk);
    p.drawText(QPointF(key.x + 4, baseline), QString::number(key.number));
    const QString letter = QString(QChar(key.letter)).toUpper();
    p.drawText(QPointF(key.x + kKeySize - 3 - metrics.horizontalAdvance(letter), baseline), letter);
}

void DrawBlankKeys(QPainter& p, const QString& family) {
    PaintKeyCap(p, kZKeyX, kBottomRowY, kBlankKey);
    p.setPen(QColor(0x50, 0x50, 0x50));
    DrawCentred(p, QStringLiteral("Z"), MakeFont(family, 40, true), QPointF(kZKeyX + 33, kBottomRowY + 33));

    PaintKeyCap(p, kCommaKeyX, kBottomRowY, kBlankKey);
    p.setPen(QColor(0x60, 0x60, 0x60));
    const QFont mark = MakeFont(family, 24, true);
    DrawCentred(p, QStringLiteral("<"), mark, QPointF(kCommaKeyX + 33, kBottomRowY + 20));
    DrawCentred(p, QStringLiteral(","), mark, QPointF(kCommaKeyX + 33, kBottomRowY + 46));
}

}  // namespace

QImage DrawKeyboardChart(const RootTable& roots, const QString& family, int scale) {
    if (scale < 1) throw std::invalid_argument("the chart's scale must be at least 1");
    QImage image(kChartWidth * scale, kChartHeight * scale, QImage::Format_RGB888);
    PaintMottledBackground(&image, scale);
    // The painter works in chart pixels; the image's ratio maps them to its own.
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const LetterKey& key : kLetterKeys) {
        DrawLetterKey(p, key, roots.at(key.letter), family);
    }
    DrawBlankKeys(p, family);
    p.end();
    image.setDevicePixelRatio(1);
    return image;
}

}  // namespace pictures
