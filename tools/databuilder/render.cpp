// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/databuilder/render.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "tools/databuilder/model.h"

namespace databuilder {

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kCharInk(0x1A, 0x1A, 0x1A);
const QColor kGreyInk(0x5E, 0x5E, 0x5E);
// Tiles of code letters that are no root: neutral, so they never pass for a key's root.
const QColor kMarkFill(0xF0, 0xF0, 0xF0);
const QColor kMarkInk(0x40, 0x40, 0x40);

// Roots sit on pastel tiles: a deeper shade of the zone's ink keeps them legible.
QColor RootInk(char key) { return ZoneInk(key).darker(140); }

using Blends = std::vector<std::pair<QColor, QColor>>;

QString FamilyOf(const std::string& file) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
    if (id < 0) return {};
    // A collection holds one family per region; the mainland forms are the ones to draw.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    for (const QString& f : families)
        if (f.endsWith(QLatin1String(" CN")) || f.endsWith(QLatin1String(" SC"))) return f;
    return families.isEmpty() ? QString() : families.front();
}

QFont MakeFont(const Fonts& fonts, bool kai, int pixelSize, bool bold = false) {
    QFont f(kai ? fonts.kai : fonts.code);
    // What the Kai face lacks (rare characters, radical supplements) comes from the fallback face.
    QStringList families =
        kai ? QStringList{fonts.kai, fonts.fallback, fonts.code} : QStringList{fonts.latin, fonts.code, fonts.kai};
    families.removeAll(QString());
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Draws text with its ink box centred in box, shrinking the size until it fits;
// from the one face `family` when given.
void DrawCentred(QPainter& p, const QString& text, const Fonts& fonts, int pixelSize, const QRectF& box,
                 const QColor& ink, const QString& family = {}) {
    QFont f = MakeFont(fonts, true, pixelSize);
    if (!family.isEmpty()) f.setFamilies({family});
    QRectF ink_box = QFontMetricsF(f).tightBoundingRect(text);
    while (pixelSize > 8 && (ink_box.width() > box.width() || ink_box.height() > box.height())) {
        pixelSize -= 2;
        f.setPixelSize(pixelSize);
        ink_box = QFontMetricsF(f).tightBoundingRect(text);
    }
    if (ink_box.isEmpty()) return;
    p.setFont(f);
    p.setPen(ink);
    // Whole-pixel placement keeps the strokes as crisp as the face allows.
    const double x = std::round(box.center().x() - ink_box.center().x());
    const double y = std::round(box.center().y() - ink_box.center().y());
    p.drawText(QPointF(x, y), text);
}

// Pieces of a line of small text, each in its own colour and weight.
struct Run {
    QString text;
    QColor ink;
    bool bold;
};

void DrawRuns(QPainter& p, const std::vector<Run>& runs, const Fonts& fonts, int pixelSize, const QRectF& box) {
    double width = 0;
    for (const Run& r : runs)
        width += QFontMetricsF(MakeFont(fonts, false, pixelSize, r.bold)).horizontalAdvance(r.text);
    double x = std::round(box.center().x() - width / 2);
    for (const Run& r : runs) {
        const QFont f = MakeFont(fonts, false, pixelSize, r.bold);
        const QFontMetricsF m(f);
        p.setFont(f);
        p.setPen(r.ink);
        const double baseline = std::round(box.center().y() + (m.ascent() - m.descent()) / 2);
        p.drawText(QPointF(x, baseline), r.text);
        x += m.horizontalAdvance(r.text);
    }
}

// The full code, one coloured letter per cell, centred on the picture.
void DrawCodeLetters(QPainter& p, const std::string& code, const Fonts& fonts, int pixelSize, double cell,
                     const QRectF& row) {
    const QFont f = MakeFont(fonts, false, pixelSize, true);
    const QFontMetricsF m(f);
    p.setFont(f);
    const double left = std::round(row.center().x() - cell * static_cast<double>(code.size()) / 2);
    const double baseline = std::round(row.center().y() + (m.capHeight()) / 2);
    for (size_t i = 0; i < code.size(); ++i) {
        const QString letter{QChar(code[i])};
        p.setPen(ZoneInk(code[i]));
        const double advance = m.horizontalAdvance(letter);
        p.drawText(QPointF(std::round(left + cell * static_cast<double>(i) + (cell - advance) / 2), baseline), letter);
    }
}

std::vector<Run> ShortCodeRuns(const PictureSpec& item) {
    std::vector<Run> runs;
    for (const std::string* code : {&item.shortCode1, &item.shortCode2, &item.shortCode3}) {
        if (code->empty()) continue;
        runs.push_back({QString::fromStdString(runs.empty() ? *code : "  " + *code), kGreyInk, false});
    }
    if (runs.empty()) return {{QStringLiteral("无简码"), kGreyInk, false}};
    runs.insert(runs.begin(), Run{QStringLiteral("简 "), kGreyInk, false});
    return runs;
}

void DrawPlain(QPainter& p, const PictureSpec& item, const Fonts& fonts) {
    DrawCentred(p, QString::fromStdString(item.character), fonts, 74, QRectF(4, 3, 102, 72), kCharInk);
    DrawCodeLetters(p, item.fullCode, fonts, 18, 16, QRectF(0, 78, kPictureWidth, 18));
    DrawRuns(p, ShortCodeRuns(item), fonts, 11, QRectF(0, 98, kPictureWidth, 13));
}

// The root of each stroke: the split's assignment, or its runs one after the other.
std::vector<int> StrokeRootsOf(const Split& split) {
    if (!split.strokeRoots.empty()) return split.strokeRoots;
    std::vector<int> roots;
    for (size_t r = 0; r < split.strokeRuns.size(); ++r)
        roots.insert(roots.end(), split.strokeRuns[r].size(), static_cast<int>(r));
    return roots;
}

// The strokes of the outline that the split gives to one root, as one path.
QPainterPath StrokesOfRoot(const Outline& outline, const std::vector<int>& strokeRoots, size_t root) {
    QPainterPath path;
    for (size_t i = 0; i < strokeRoots.size() && i < outline.strokes.size(); ++i)
        if (strokeRoots[i] == static_cast<int>(root)) path.addPath(outline.strokes[i]);
    return path;
}

// The strokes of the 1024-unit outline in a size x size square at (left, top),
// each in the ink of the key of the root it belongs to.
void DrawColouredStrokes(QPainter& p, const Outline& outline, const Split& split, double left, double top,
                         double size) {
    // Neighbouring roots of one zone would melt into one: every second one is darker.
    std::vector<QColor> inks;
    bool darker = false;
    for (size_t r = 0; r < split.keys.size(); ++r) {
        const char key = split.keys[r];
        darker = r > 0 && ZoneOf(key) == ZoneOf(split.keys[r - 1]) && !darker;
        inks.push_back(darker ? RootInk(key) : ZoneInk(key));
    }
    p.save();
    p.translate(left, top);
    p.scale(size / 1024.0, size / 1024.0);
    p.setPen(Qt::NoPen);
    const std::vector<int> roots = StrokeRootsOf(split);
    for (size_t i = 0; i < roots.size() && i < outline.strokes.size(); ++i) {
        p.setBrush(inks[static_cast<size_t>(roots[i])]);
        p.drawPath(outline.strokes[i]);
    }
    p.restore();
}

// Stroke of each stroke letter, and the last stroke and structure an
// identification letter stands for (g f d: 横 in a left-right, top-bottom, mixed
// character; h j k: 竖 ...; n b v: 折).
const char* StrokeGlyph(int stroke) {
    static const char* const glyphs[] = {"", "一", "丨", "丿", "丶", "乙"};
    return stroke >= 1 && stroke <= 5 ? glyphs[stroke] : "";
}

int StrokeOfLetter(char letter) {
    switch (letter) {
    case 'g': return 1;
    case 'h': return 2;
    case 't': return 3;
    case 'y': return 4;
    case 'n': return 5;
    default: return 0;
    }
}

bool Identification(char letter, int& stroke, int& structure) {
    const std::string_view rows[] = {"gfd", "hjk", "tre", "yui", "nbv"};
    for (int r = 0; r < 5; ++r) {
        const size_t at = rows[r].find(letter);
        if (at != std::string_view::npos) {
            stroke = r + 1;
            structure = static_cast<int>(at) + 1;
            return true;
        }
    }
    return false;
}

std::u32string CodePoints(const std::string& utf8) {
    const QList<uint> ucs = QString::fromStdString(utf8).toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

// The glyph of one code point in a face, in 1024 units with y down; empty when
// the face lacks it or its glyph has no ink.
QPainterPath FaceGlyph(const QString& family, char32_t cp) {
    if (family.isEmpty()) return {};
    QFont f(family);
    f.setPixelSize(1024);
    const QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid() || !raw.supportsCharacter(cp)) return {};
    const QString text = QString::fromUcs4(&cp, 1);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != 1 || glyphs[0] == 0) return {};
    return raw.pathForGlyph(glyphs[0]);
}

QPainterPath Strokes(std::initializer_list<std::initializer_list<QPointF>> lines) {
    // Drawn in a 100-unit square, stroked with the weight of a Kai root.
    QPainterPath centre;
    for (const auto& line : lines) {
        auto it = line.begin();
        centre.moveTo(*it * 10.24);
        for (++it; it != line.end(); ++it) centre.lineTo(*it * 10.24);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(80);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centre).simplified();
}

// Our own shapes of roots that no face has as one glyph.
QPainterPath OwnShape(const std::string& root) {
    if (root == "𠂉") return Strokes({{{54, 10}, {44, 40}, {14, 74}}, {{36, 44}, {90, 44}}});
    if (root == "亠口")
        return Strokes({{{50, 4}, {56, 16}},
                        {{8, 28}, {92, 28}},
                        {{24, 44}, {24, 94}},
                        {{24, 44}, {76, 44}, {76, 94}},
                        {{24, 90}, {76, 90}}});
    return {};
}

// The face glyphs of a root of several code points, one under the other.
QPainterPath StackedGlyphs(const std::u32string& cps, const Fonts& fonts) {
    QPainterPath out;
    const double step = 1024.0 / static_cast<double>(cps.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        QPainterPath g;
        for (const QString& family : {fonts.kai, fonts.fallback}) {
            g = FaceGlyph(family, cps[i]);
            if (!g.isEmpty()) break;
        }
        if (g.isEmpty()) return {};
        const QRectF r = g.boundingRect();
        QTransform t;
        t.translate(512, step * (static_cast<double>(i) + 0.5));
        t.scale(step / std::max(r.width(), r.height()) * 0.9, step / std::max(r.width(), r.height()) * 0.9);
        t.translate(-r.center().x(), -r.center().y());
        out.addPath(t.map(g));
    }
    return out;
}

// A path's ink box fitted into box: never larger than twice the size a whole
// character of the tile's glyph size would give it, so a small root cut out of
// a character keeps the weight of its neighbours.
void FillPathIn(QPainter& p, const QPainterPath& path, const QRectF& box, double glyphPx, const QColor& ink) {
    const QRectF r = path.boundingRect();
    if (r.isEmpty()) return;
    const double scale = std::min({box.width() / r.width(), box.height() / r.height(), 2.0 * glyphPx / 1024.0});
    p.save();
    p.translate(std::round(box.center().x()), std::round(box.center().y()));
    p.scale(scale, scale);
    p.translate(-r.center().x(), -r.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(path);
    p.restore();
}

void DrawRoot(QPainter& p, const RootDrawing& d, const std::string& root, const Fonts& fonts, int pixelSize,
              const QRectF& box, const QColor& ink) {
    if (d.source == RootDrawing::Source::Face)
        DrawCentred(p, QString::fromStdString(root), fonts, pixelSize, box, ink, d.family);
    else if (d.source != RootDrawing::Source::None)
        FillPathIn(p, d.path, box, pixelSize, ink);
}

// Pixels of a box that stand out from its fill: the tile's ink.
int InkPixels(const QImage& img, const QRectF& box, const QColor& fill) {
    const QRect r = box.toAlignedRect().intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            n +=
                std::abs(qRed(c) - fill.red()) + std::abs(qGreen(c) - fill.green()) + std::abs(qBlue(c) - fill.blue()) >
                120;
        }
    return n;
}

// Left-right, top-bottom and mixed structure as two small boxes.
void DrawStructure(QPainter& p, int structure, const QRectF& box, const QColor& ink) {
    p.save();
    p.setPen(QPen(ink, 1.0));
    p.setBrush(Qt::NoBrush);
    const QRectF b = box.adjusted(0.5, 0.5, -0.5, -0.5);
    if (structure == 1) {
        p.drawRect(QRectF(b.left(), b.top(), b.width() / 2 - 0.5, b.height()));
        p.drawRect(QRectF(b.center().x() + 0.5, b.top(), b.width() / 2 - 0.5, b.height()));
    } else if (structure == 2) {
        p.drawRect(QRectF(b.left(), b.top(), b.width(), b.height() / 2 - 0.5));
        p.drawRect(QRectF(b.left(), b.center().y() + 0.5, b.width(), b.height() / 2 - 0.5));
    } else {
        p.drawRect(b);
        p.drawRect(b.adjusted(b.width() / 4, b.height() / 4, -b.width() / 4, -b.height() / 4));
    }
    p.restore();
}

// A tile's box, its fill and what it shows, checked for ink once drawn.
struct Inked {
    QRectF box;
    QColor fill;
    std::string what;
};

struct Layout {
    QRectF character;  // where the character goes
    std::vector<QRectF> tiles;
    std::vector<QRectF> letters;
    int glyphPx = 20, letterPx = 12, rows = 1;
    QRectF codeLine{0, 98, kPictureWidth, 13};
    bool small = false;
};

// Up to four tiles go in one row under the character, 24 pixels each; five to
// eight in two rows under a smaller character; more in a grid of three rows of
// four cells with the character in the first cells, so no root ever shrinks.
Layout LayOut(int n) {
    Layout l;
    const double tile = 24, gap = 2;
    const auto row = [&](int count, double y, double tileH, double letterH) {
        const double left = std::floor((kPictureWidth - (count * tile + (count - 1) * gap)) / 2);
        for (int i = 0; i < count; ++i) {
            l.tiles.emplace_back(left + i * (tile + gap), y, tile, tileH);
            l.letters.emplace_back(left + i * (tile + gap), y + tileH, tile, letterH);
        }
    };
    if (n <= 4) {
        l.character = QRectF(4, 2, 102, 52);
        const double left = std::floor((kPictureWidth - (n * tile + (n - 1) * gap)) / 2);
        for (int i = 0; i < n; ++i) {
            l.tiles.emplace_back(left + i * (tile + gap), 58, tile, 24);
            l.letters.emplace_back(left + i * (tile + gap), 84, tile, 12);
        }
        return l;
    }
    if (n <= 8) {
        l.character = QRectF(4, 1, 102, 28);
        l.rows = 2;
        l.letterPx = 11;
        // Tiles two pixels lower than in one row: the glyph keeps its 22 x 20 box.
        row((n + 1) / 2, 31, 22, 11);
        row(n / 2, 65, 22, 11);
        l.codeLine = QRectF(0, 99, kPictureWidth, 13);
        return l;
    }
    const int charCells = n <= 10 ? 2 : 1;
    const int cells = n + charCells;
    l.rows = std::max(3, (cells + 3) / 4);
    const double pitch = std::floor(99.0 / l.rows);
    const double tileH = std::min(22.0, pitch - 11);
    const double tileW = l.rows > 3 ? tileH : tile;
    l.small = tileH < 22;
    l.glyphPx = l.small ? static_cast<int>(tileH) - 4 : 20;
    l.letterPx = 10;
    const double left = std::floor((kPictureWidth - (4 * tileW + 3 * gap)) / 2);
    l.character = QRectF(left, 0, charCells * tileW + (charCells - 1) * gap, pitch - 1);
    for (int c = charCells; c < cells; ++c) {
        const double x = left + (c % 4) * (tileW + gap), y = (c / 4) * pitch;
        l.tiles.emplace_back(x, y, tileW, tileH);
        l.letters.emplace_back(x, y + tileH, tileW, pitch - tileH);
    }
    l.codeLine = QRectF(0, 99, kPictureWidth, 13);
    return l;
}

void DrawMark(QPainter& p, const Tile& t, const Fonts& fonts, const QRectF& box) {
    p.setPen(QPen(kMarkInk, 1.0, Qt::DashLine));
    p.setBrush(kMarkFill);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // What the letter stands for, small at the top; what it shows, under it.
    DrawRuns(p, {{t.label, kMarkInk, false}}, fonts, 9, QRectF(box.left(), box.top() + 1, box.width(), 10));
    const QRectF below(box.left() + 1, box.top() + 11, box.width() - 2, box.height() - 12);
    if (t.kind == Tile::Kind::Identification) {
        DrawCentred(p,
                    QString::fromStdString(t.glyph),
                    fonts,
                    11,
                    QRectF(below.left(), below.top(), below.width() / 2, below.height()),
                    kMarkInk);
        DrawStructure(p, t.structure, QRectF(below.center().x() + 1, below.top() + 2, 8, 8), kMarkInk);
    } else if (!t.glyph.empty()) {
        DrawCentred(p, QString::fromStdString(t.glyph), fonts, 11, below, kMarkInk);
    }
}

void DrawSplit(QPainter& p, const PictureSpec& item, const Fonts& fonts, PictureStats& stats,
               std::vector<Inked>& inked) {
    const Split& s = *item.split;
    const std::vector<Tile> tiles = TilesOf(s, item.fullCode);
    const Layout l = LayOut(static_cast<int>(tiles.size()));
    stats.rows = l.rows;
    stats.smallTiles = l.small;
    stats.tiles = static_cast<int>(tiles.size());
    const bool outlineFits = item.outline && OutlineFitsSplit(*item.outline, s, item.strokes);
    const std::vector<int> strokeRoots = StrokeRootsOf(s);
    if (outlineFits) {
        const double size = std::min(l.character.width(), l.character.height());
        DrawColouredStrokes(p,
                            *item.outline,
                            s,
                            std::round(l.character.center().x() - size / 2),
                            std::round(l.character.center().y() - size / 2),
                            size);
        stats.coloured = true;
    } else {
        DrawCentred(p,
                    QString::fromStdString(item.character),
                    fonts,
                    static_cast<int>(l.character.height()),
                    l.character,
                    kCharInk);
    }

    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        const QRectF& box = l.tiles[i];
        if (t.kind == Tile::Kind::Root) {
            p.setPen(Qt::NoPen);
            p.setBrush(ZoneFill(t.key));
            p.drawRoundedRect(box, 3, 3);
            RootDrawing d = item.rootArt ? item.rootArt->Find(t.glyph, fonts) : ResolveRoot(t.glyph, fonts);
            // A glyph that stands in for fewer strokes than it has (豸 for the bottom
            // of 豸) shows only the root's own strokes: from this character's outline,
            // else from the outline of the glyph's character, else whole.
            const auto taken =
                static_cast<size_t>(std::count(strokeRoots.begin(), strokeRoots.end(), static_cast<int>(i)));
            if (item.rootArt && taken > 0 && item.rootArt->GlyphStrokes(t.glyph) > taken) {
                const RootDrawing* borrowed = item.rootArt->StandInCut(t.glyph);
                if (outlineFits) {
                    d = {
                        RootDrawing::Source::Outline, {}, StrokesOfRoot(*item.outline, strokeRoots, i), item.character};
                    ++stats.standInOwn;
                } else if (borrowed) {
                    d = *borrowed;
                    ++stats.standInBorrowed;
                } else {
                    stats.standInWhole.push_back(t.glyph);
                }
            }
            // The glyph's box is 22 x 20 whatever the layout (less only past 11 roots).
            const double gw = std::min(22.0, box.width() - 2), gh = std::min(20.0, box.height() - 2);
            const QRectF glyphBox(box.center().x() - gw / 2, box.center().y() - gh / 2, gw, gh);
            DrawRoot(
                p, d, t.glyph, fonts, std::min(l.glyphPx, static_cast<int>(box.width()) - 2), glyphBox, RootInk(t.key));
            inked.push_back({box.adjusted(1, 1, -1, -1), ZoneFill(t.key), t.glyph});
        } else {
            DrawMark(p, t, fonts, box);
            inked.push_back({box.adjusted(2, 2, -2, -2), kMarkFill, t.label.toStdString()});
            ++stats.marks;
        }
        DrawCodeLetters(p, std::string(1, t.key), fonts, l.letterPx, box.width(), l.letters[i]);
    }

    std::vector<Run> runs;
    for (char c : item.fullCode) runs.push_back({QString(QChar(c)), ZoneInk(c), true});
    std::vector<Run> shorts = ShortCodeRuns(item);
    shorts.front().text.prepend(QStringLiteral("  "));
    runs.insert(runs.end(), shorts.begin(), shorts.end());
    DrawRuns(p, runs, fonts, 11, l.codeLine);
}

Blends BlendsFor(bool withRoots) {
    Blends b{{kWhite, kCharInk}, {kWhite, kGreyInk}};
    for (char key : std::string_view("ghtyn")) b.emplace_back(kWhite, ZoneInk(key));
    if (withRoots) {
        b.emplace_back(kWhite, kMarkFill);
        b.emplace_back(kMarkFill, kMarkInk);
        for (char key : std::string_view("ghtyn")) {
            b.emplace_back(kWhite, ZoneFill(key));
            b.emplace_back(ZoneFill(key), RootInk(key));
            b.emplace_back(kWhite, RootInk(key));  // strokes coloured by root
        }
    }
    return b;
}

QImage ToIndexedWith(const QImage& rgb, const Blends& blends) {
    QImage in = rgb.convertToFormat(QImage::Format_RGB32);
    // Few colours: keep them exactly, in first-seen order.
    std::unordered_map<QRgb, int> exact;
    QList<QRgb> table;
    bool fits = true;
    for (int y = 0; y < in.height() && fits; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            if (exact.emplace(line[x], static_cast<int>(table.size())).second) {
                table.push_back(line[x]);
                if (table.size() > 256) {
                    fits = false;
                    break;
                }
            }
        }
    }
    if (!fits) {
        table.clear();
        exact.clear();
        const int levels = std::max(2, 255 / static_cast<int>(blends.size()));
        for (const auto& [from, to] : blends) {
            for (int i = 0; i <= levels; ++i) {
                const double t = static_cast<double>(i) / levels;
                const QRgb c = qRgb(static_cast<int>(std::lround(from.red() + (to.red() - from.red()) * t)),
                                    static_cast<int>(std::lround(from.green() + (to.green() - from.green()) * t)),
                                    static_cast<int>(std::lround(from.blue() + (to.blue() - from.blue()) * t)));
                if (table.size() < 256 && !table.contains(c)) table.push_back(c);
            }
        }
    }
    QImage out(in.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    std::unordered_map<QRgb, int> nearest = exact;
    for (int y = 0; y < in.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x) {
            auto it = nearest.find(line[x]);
            if (it == nearest.end()) {
                int best = 0;
                long bestDist = -1;
                for (int i = 0; i < table.size(); ++i) {
                    const long dr = qRed(line[x]) - qRed(table[i]);
                    const long dg = qGreen(line[x]) - qGreen(table[i]);
                    const long db = qBlue(line[x]) - qBlue(table[i]);
                    const long d = dr * dr + dg * dg + db * db;
                    if (bestDist < 0 || d < bestDist) {
                        bestDist = d;
                        best = i;
                    }
                }
                it = nearest.emplace(line[x], best).first;
            }
            dst[x] = static_cast<uchar>(it->second);
        }
    }
    return out;
}

}  // namespace

bool LoadFonts(const std::string& kaiFile, const std::string& fallbackFile, const std::string& codeFile, Fonts& fonts,
               std::string& error, const std::string& latinFile) {
    fonts.kai = FamilyOf(kaiFile);
    if (fonts.kai.isEmpty()) {
        error = "cannot load the Kai face from " + kaiFile;
        return false;
    }
    fonts.fallback = fallbackFile.empty() ? QString() : FamilyOf(fallbackFile);
    fonts.code = codeFile.empty() ? QString() : FamilyOf(codeFile);
    if (fonts.code.isEmpty()) fonts.code = fonts.kai;
    fonts.latin = latinFile.empty() ? QString() : FamilyOf(latinFile);
    return true;
}

RootDrawing ResolveRoot(const std::string& root, const Fonts& fonts) {
    RootDrawing d;
    const std::u32string cps = CodePoints(root);
    if (cps.size() == 1) {
        for (const QString& family : {fonts.kai, fonts.fallback}) {
            if (!FaceGlyph(family, cps[0]).isEmpty()) {
                d.source = RootDrawing::Source::Face;
                d.family = family;
                return d;
            }
        }
    }
    d.path = OwnShape(root);
    if (d.path.isEmpty() && cps.size() > 1) d.path = StackedGlyphs(cps, fonts);
    if (!d.path.isEmpty()) d.source = RootDrawing::Source::Shape;
    return d;
}

void RootArt::Build(const std::map<std::string, Split>& splits, const std::map<std::string, Outline>& outlines,
                    const Fonts& fonts, const std::map<std::string, std::string>& strokeTable) {
    resolved_.clear();
    glyphStrokes_.clear();
    standIns_.clear();
    for (const auto& [ch, split] : splits)
        for (const std::string& root : split.roots) {
            const auto strokes = strokeTable.find(root);
            if (strokes != strokeTable.end()) glyphStrokes_.emplace(root, strokes->second.size());
        }
    // A stand-in glyph's part, where the glyph's own character splits into it and
    // the outline of that character fits its split: 豸 "=1111222" gives root 2.
    for (const auto& [glyph, count] : glyphStrokes_) {
        const auto split = splits.find(glyph);
        const auto outline = outlines.find(glyph);
        if (split == splits.end() || outline == outlines.end() ||
            !OutlineFitsSplit(outline->second, split->second, strokeTable.at(glyph)))
            continue;
        const std::vector<int> roots = StrokeRootsOf(split->second);
        for (size_t r = 0; r < split->second.roots.size(); ++r) {
            if (split->second.roots[r] != glyph) continue;
            const auto taken = static_cast<size_t>(std::count(roots.begin(), roots.end(), static_cast<int>(r)));
            if (taken == 0 || taken >= count) continue;
            RootDrawing d;
            d.source = RootDrawing::Source::Outline;
            d.path = StrokesOfRoot(outline->second, roots, r);
            d.from = glyph;
            if (!d.path.isEmpty()) standIns_.emplace(glyph, d);
            break;
        }
    }
    // Where a root is written, stroke by stroke: the characters whose outline fits
    // their split. The fewest strokes in all win (the plainest example), then the
    // first character in code point order.
    std::map<std::string, std::pair<size_t, QPainterPath>> cut;
    for (const auto& [ch, split] : splits) {
        for (const std::string& root : split.roots) {
            if (resolved_.count(root)) continue;
            RootDrawing d = ResolveRoot(root, fonts);
            if (d.source == RootDrawing::Source::Face) {
                resolved_.emplace(root, d);
                continue;
            }
            resolved_.emplace(root, d);
        }
    }
    for (const auto& [ch, outline] : outlines) {
        const auto split = splits.find(ch);
        // Only roots written one after the other are cut: a root written into
        // another one would bring the gaps of the other's strokes along.
        if (split == splits.end() || split->second.strokeRuns.empty() || !OutlineFitsSplit(outline, split->second))
            continue;
        size_t stroke = 0;
        for (size_t r = 0; r < split->second.roots.size(); ++r) {
            const std::string& root = split->second.roots[r];
            const size_t count = split->second.strokeRuns[r].size();
            const auto known = resolved_.find(root);
            if (known != resolved_.end() && known->second.source != RootDrawing::Source::Face) {
                auto best = cut.find(root);
                if (best == cut.end() || outline.strokes.size() < best->second.first) {
                    QPainterPath path;
                    for (size_t i = stroke; i < stroke + count; ++i) path.addPath(outline.strokes[i]);
                    cut[root] = {outline.strokes.size(), path};
                }
            }
            stroke += count;
        }
    }
    for (const auto& [root, found] : cut) {
        RootDrawing& d = resolved_[root];
        d.source = RootDrawing::Source::Outline;
        d.path = found.second;
        for (const auto& [ch, outline] : outlines)
            if (outline.strokes.size() == found.first && d.from.empty()) {
                const auto split = splits.find(ch);
                if (split != splits.end() && OutlineFitsSplit(outline, split->second) &&
                    std::find(split->second.roots.begin(), split->second.roots.end(), root) !=
                        split->second.roots.end())
                    d.from = ch;
            }
    }
}

RootDrawing RootArt::Find(const std::string& root, const Fonts& fonts) const {
    const auto it = resolved_.find(root);
    return it != resolved_.end() ? it->second : ResolveRoot(root, fonts);
}

size_t RootArt::GlyphStrokes(const std::string& glyph) const {
    const auto it = glyphStrokes_.find(glyph);
    return it == glyphStrokes_.end() ? 0 : it->second;
}

const RootDrawing* RootArt::StandInCut(const std::string& glyph) const {
    const auto it = standIns_.find(glyph);
    return it == standIns_.end() ? nullptr : &it->second;
}

std::vector<Tile> TilesOf(const Split& split, const std::string& fullCode) {
    std::vector<Tile> tiles;
    for (size_t i = 0; i < split.roots.size(); ++i)
        tiles.push_back({Tile::Kind::Root, split.roots[i], split.keys[i], {}, 0});
    if (split.roots.size() >= fullCode.size()) return tiles;
    if (split.roots.size() == 1) {
        // A root of its own: a key name is its key four times; any other root is
        // its key, then its first, second and last strokes (a filler letter where
        // it has fewer strokes).
        const bool keyName = fullCode == std::string(fullCode.size(), split.keys[0]);
        static const char* const positions[] = {"", "首笔", "次笔", "末笔"};
        for (size_t i = 1; i < fullCode.size(); ++i) {
            const char c = fullCode[i];
            Tile t{Tile::Kind::Stroke,
                   StrokeGlyph(StrokeOfLetter(c)),
                   c,
                   QString::fromUtf8(positions[std::min<size_t>(i, 3)])};
            if (keyName) {
                t.kind = Tile::Kind::KeyName;
                t.glyph = split.roots[0];
                t.label = QStringLiteral("键名");
            } else if (StrokeOfLetter(c) == 0) {
                t.kind = Tile::Kind::Filler;
                t.label = QStringLiteral("补码");
            }
            tiles.push_back(t);
        }
        return tiles;
    }
    for (size_t i = split.roots.size(); i < fullCode.size(); ++i) {
        Tile t{Tile::Kind::Unexplained, "", fullCode[i], QStringLiteral("？")};
        int stroke = 0, structure = 0;
        if (i == split.roots.size() && Identification(fullCode[i], stroke, structure)) {
            // The last stroke's kind and the character's structure pick the letter.
            t = {Tile::Kind::Identification, StrokeGlyph(stroke), fullCode[i], QStringLiteral("识别"), structure};
        }
        tiles.push_back(t);
    }
    return tiles;
}

QColor ZoneFill(char key) {
    switch (ZoneOf(key)) {
    case 1: return QColor(0xCA, 0xCA, 0xFF);
    case 2: return QColor(0xCA, 0xFF, 0xFF);
    case 3: return QColor(0xFF, 0xFF, 0xD0);
    case 4: return QColor(0xAC, 0xFF, 0xAC);
    case 5: return QColor(0xFF, 0xD6, 0xAC);
    default: return QColor(0xBF, 0xBF, 0xBF);
    }
}

QColor ZoneInk(char key) {
    switch (ZoneOf(key)) {
    case 1: return QColor(0x2A, 0x2A, 0xB8);  // blue
    case 2: return QColor(0x00, 0x78, 0x80);  // teal
    case 3: return QColor(0x8A, 0x68, 0x00);  // amber
    case 4: return QColor(0x1C, 0x80, 0x1C);  // green
    case 5: return QColor(0xA8, 0x50, 0x18);  // orange-brown
    default: return kGreyInk;
    }
}

std::string SplitStrokes(const Split& split, const std::string& tableStrokes) {
    std::string strokes;
    for (const std::string& run : split.strokeRuns) strokes += run;
    if (strokes.empty() && tableStrokes.size() == split.strokeRoots.size()) strokes = tableStrokes;
    return strokes;
}

bool OutlineFitsSplit(const Outline& outline, const Split& split, const std::string& tableStrokes) {
    const std::string strokes = SplitStrokes(split, tableStrokes);
    const std::vector<int> roots = StrokeRootsOf(split);
    if (strokes.empty() || strokes.size() != roots.size() || outline.strokes.size() != strokes.size()) return false;
    for (int r : roots)
        if (r < 0 || static_cast<size_t>(r) >= split.keys.size()) return false;
    if (OutlineMatches(outline, strokes)) return true;
    // A stroke's colour depends only on its root: an outline that writes a root's
    // own strokes in another order still colours right, as long as the strokes it
    // gives that root are of the kinds of that root's strokes.
    const std::string kinds = StrokeKinds(outline);
    std::vector<std::string> open(split.keys.size());  // each root's strokes not yet matched
    for (size_t i = 0; i < strokes.size(); ++i) open[static_cast<size_t>(roots[i])] += strokes[i];
    for (size_t i = 0; i < kinds.size(); ++i) {
        const char k = kinds[i];
        if (k == '?') continue;
        std::string& mine = open[static_cast<size_t>(roots[i])];
        // The same kind first, so that a stroke of two possible kinds leaves it to the others.
        size_t hit = mine.find(k);
        for (size_t j = 0; hit == std::string::npos && j < mine.size(); ++j)
            if (KindFits(k, mine[j])) hit = j;
        if (hit == std::string::npos) return false;
        mine.erase(hit, 1);
    }
    return true;
}

QImage RenderPicture(const PictureSpec& item, const Fonts& fonts, PictureStats* stats) {
    QImage img(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    img.fill(kWhite);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PictureStats own;
    std::vector<Inked> inked;
    if (item.split && !item.split->roots.empty()) {
        DrawSplit(p, item, fonts, own, inked);
    } else {
        DrawPlain(p, item, fonts);
    }
    p.end();
    // A tile without ink teaches nothing: the builder refuses to ship one.
    for (size_t i = 0; i < inked.size(); ++i) {
        if (InkPixels(img, inked[i].box, inked[i].fill) < 6) {
            ++own.blankTiles;
            own.blankRoots.push_back(inked[i].what);
        }
    }
    if (stats) *stats = std::move(own);
    return img;
}

QImage ToIndexed(const QImage& rgb, bool withRoots) { return ToIndexedWith(rgb, BlendsFor(withRoots)); }

std::vector<std::string> MissingFromKai(const std::vector<std::string>& characters, const Fonts& fonts) {
    QFont kai(fonts.kai);
    kai.setPixelSize(64);
    const QRawFont raw = QRawFont::fromFont(kai);
    std::vector<std::string> missing;
    for (const std::string& ch : characters) {
        const QString text = QString::fromStdString(ch);
        if (text.isEmpty() || !raw.supportsCharacter(text.toUcs4().value(0))) missing.push_back(ch);
    }
    return missing;
}

bool RenderAll(const std::vector<PictureSpec>& specs, const Fonts& fonts, const std::string& dir, int jobs,
               std::string& error, std::vector<PictureStats>* stats) {
    if (stats) stats->assign(specs.size(), PictureStats{});
    std::atomic<size_t> next{0};
    std::mutex failure;
    std::string firstError;
    const QString folder = QString::fromStdString(dir) + QLatin1Char('/');
    const auto work = [&] {
        for (size_t i = next++; i < specs.size(); i = next++) {
            const PictureSpec& item = specs[i];
            const QImage picture =
                ToIndexed(RenderPicture(item, fonts, stats ? &(*stats)[i] : nullptr), item.split != nullptr);
            const QString path = folder + QString::fromStdString(item.character) + QStringLiteral(".wgph");
            // Quality 0 asks for the strongest compression.
            if (!picture.save(path, "PNG", 0)) {
                std::lock_guard<std::mutex> lock(failure);
                if (firstError.empty()) firstError = "cannot write " + path.toStdString();
                next = specs.size();
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < std::max(1, jobs); ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    error = firstError;
    return firstError.empty();
}

}  // namespace databuilder
