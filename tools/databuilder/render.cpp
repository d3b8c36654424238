// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/databuilder/render.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>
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
    QStringList families = kai ? QStringList{fonts.kai, fonts.fallback, fonts.code} : QStringList{fonts.code, fonts.kai};
    families.removeAll(QString());
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Draws text with its ink box centred in box, shrinking the size until it fits.
void DrawCentred(QPainter& p, const QString& text, const Fonts& fonts, int pixelSize, const QRectF& box,
                 const QColor& ink) {
    QFont f = MakeFont(fonts, true, pixelSize);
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
    for (const Run& r : runs) width += QFontMetricsF(MakeFont(fonts, false, pixelSize, r.bold)).horizontalAdvance(r.text);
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
        const QString letter(QChar(code[i]));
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

// The strokes of the 1024-unit outline in a size x size square at (left, top),
// each in the ink of the key of the root it belongs to.
void DrawColouredStrokes(QPainter& p, const Outline& outline, const Split& split, double left, double top,
                         double size) {
    p.save();
    p.translate(left, top);
    p.scale(size / 1024.0, size / 1024.0);
    p.setPen(Qt::NoPen);
    size_t stroke = 0;
    bool darker = false;
    for (size_t r = 0; r < split.strokeRuns.size(); ++r) {
        // Neighbouring roots of one zone would melt into one: every second one is darker.
        const char key = split.keys[r];
        darker = r > 0 && ZoneOf(key) == ZoneOf(split.keys[r - 1]) && !darker;
        p.setBrush(darker ? RootInk(key) : ZoneInk(key));
        for (size_t i = 0; i < split.strokeRuns[r].size() && stroke < outline.strokes.size(); ++i, ++stroke)
            p.drawPath(outline.strokes[stroke]);
    }
    p.restore();
}

void DrawSplit(QPainter& p, const PictureSpec& item, const Fonts& fonts) {
    const Split& s = *item.split;
    if (item.outline && OutlineFitsSplit(*item.outline, s)) {
        DrawColouredStrokes(p, *item.outline, s, 29, 2, 52);
    } else {
        DrawCentred(p, QString::fromStdString(item.character), fonts, 52, QRectF(4, 2, 102, 52), kCharInk);
    }

    const int n = static_cast<int>(s.roots.size());
    const int gap = 2;
    const int tile = std::min(24, (kPictureWidth - 4 - (n - 1) * gap) / n);
    const int total = n * tile + (n - 1) * gap;
    const int left = (kPictureWidth - total) / 2;
    for (int i = 0; i < n; ++i) {
        const char key = s.keys[static_cast<size_t>(i)];
        const QRectF box(left + i * (tile + gap), 58, tile, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(ZoneFill(key));
        p.drawRoundedRect(box, 3, 3);
        DrawCentred(p, QString::fromStdString(s.roots[static_cast<size_t>(i)]), fonts, std::min(20, tile - 2),
                    box.adjusted(1, 2, -1, -2), RootInk(key));
        DrawCodeLetters(p, std::string(1, key), fonts, 12, tile, QRectF(box.left(), 84, tile, 12));
    }

    std::vector<Run> runs;
    for (char c : item.fullCode) runs.push_back({QString(QChar(c)), ZoneInk(c), true});
    std::vector<Run> shorts = ShortCodeRuns(item);
    shorts.front().text.prepend(QStringLiteral("  "));
    runs.insert(runs.end(), shorts.begin(), shorts.end());
    DrawRuns(p, runs, fonts, 11, QRectF(0, 98, kPictureWidth, 13));
}

Blends BlendsFor(bool withRoots) {
    Blends b{{kWhite, kCharInk}, {kWhite, kGreyInk}};
    for (char key : std::string_view("ghtyn")) b.emplace_back(kWhite, ZoneInk(key));
    if (withRoots) {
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
               std::string& error) {
    fonts.kai = FamilyOf(kaiFile);
    if (fonts.kai.isEmpty()) {
        error = "cannot load the Kai face from " + kaiFile;
        return false;
    }
    fonts.fallback = fallbackFile.empty() ? QString() : FamilyOf(fallbackFile);
    fonts.code = codeFile.empty() ? QString() : FamilyOf(codeFile);
    if (fonts.code.isEmpty()) fonts.code = fonts.kai;
    return true;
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

bool OutlineFitsSplit(const Outline& outline, const Split& split) {
    if (split.strokeRuns.empty() || split.strokeRuns.size() != split.keys.size()) return false;
    std::string strokes;
    for (const std::string& run : split.strokeRuns) strokes += run;
    return OutlineMatches(outline, strokes);
}

QImage RenderPicture(const PictureSpec& item, const Fonts& fonts) {
    QImage img(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    img.fill(kWhite);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (item.split && !item.split->roots.empty()) {
        DrawSplit(p, item, fonts);
    } else {
        DrawPlain(p, item, fonts);
    }
    p.end();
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
               std::string& error) {
    std::atomic<size_t> next{0};
    std::mutex failure;
    std::string firstError;
    const QString folder = QString::fromStdString(dir) + QLatin1Char('/');
    const auto work = [&] {
        for (size_t i = next++; i < specs.size(); i = next++) {
            const PictureSpec& item = specs[i];
            const QImage picture = ToIndexed(RenderPicture(item, fonts), item.split != nullptr);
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
