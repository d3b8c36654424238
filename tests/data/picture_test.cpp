// SPDX-License-Identifier: GPL-3.0-or-later
// The diagram pictures: layout, zone colours, the roots path and the PNG output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include <map>

#include "tools/databuilder/render.h"

using namespace databuilder;

namespace {

Fonts& TestFonts() {
    static Fonts fonts = [] {
        Fonts f;
        std::string error;
        EXPECT_TRUE(LoadFonts(QINGHE_TEST_KAI_FONT, QINGHE_TEST_FALLBACK_FONT, QINGHE_TEST_CODE_FONT, f, error))
            << error;
        return f;
    }();
    return fonts;
}

int Distance(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// The zone (1..5) whose ink is nearest to the strongest pixel of a box.
int InkZone(const QImage& img, QRect box) {
    QRgb strongest = qRgb(255, 255, 255);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (Distance(img.pixel(x, y), Qt::white) > Distance(strongest, Qt::white)) strongest = img.pixel(x, y);
    int best = 0;
    for (int z = 1; z <= 5; ++z) {
        const char key = "gmtpn"[z - 1];
        if (best == 0 || Distance(strongest, ZoneInk(key)) < Distance(strongest, ZoneInk("gmtpn"[best - 1]))) best = z;
    }
    return Distance(strongest, Qt::white) > 200 ? best : 0;
}

bool Differs(const QImage& a, const QImage& b, QRect box) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return true;
    return false;
}

int PixelsNear(const QImage& img, QColor colour, QRect box) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) n += Distance(img.pixel(x, y), colour) <= 6;
    return n;
}

TEST(DataPicture, PlainPictureHasTheCharacterAndZoneColouredCodeLetters) {
    const struct {
        const char* code;
        int zones[4];
    } cases[] = {{"ghty", {1, 2, 3, 4}}, {"nxcv", {5, 5, 5, 5}}, {"pkra", {4, 2, 3, 1}}};
    for (const auto& c : cases) {
        const QImage img = RenderPicture({"的", c.code, "", "", "", nullptr}, TestFonts());
        ASSERT_EQ(img.size(), QSize(kPictureWidth, kPictureHeight));
        for (QPoint corner : {QPoint(0, 0), QPoint(109, 0), QPoint(0, 111), QPoint(109, 111)})
            EXPECT_EQ(img.pixel(corner), qRgb(255, 255, 255));
        // The character: dark, near-neutral ink in the upper part.
        EXPECT_GT(PixelsNear(img, QColor(0x1A, 0x1A, 0x1A), QRect(0, 0, 110, 76)), 100) << c.code;
        // Four letter cells of 16 pixels centred under it.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(InkZone(img, QRect(23 + 16 * i, 78, 16, 19)), c.zones[i]) << c.code << " letter " << i;
    }
}

TEST(DataPicture, ShortCodesGoOnTheBottomLineOnly) {
    const QImage none = RenderPicture({"我", "trnt", "", "", "", nullptr, nullptr}, TestFonts());
    const QImage some = RenderPicture({"我", "trnt", "q", "", "trn", nullptr, nullptr}, TestFonts());
    EXPECT_FALSE(Differs(none, some, QRect(0, 0, 110, 97)));
    EXPECT_TRUE(Differs(none, some, QRect(0, 97, 110, 15)));
}

// Tiles along a row: runs of pixels of a zone fill colour.
int Tiles(const QImage& img, int y) {
    int tiles = 0;
    bool inside = false;
    for (int x = 0; x < img.width(); ++x) {
        bool fill = false;
        for (char key : std::string_view("gmtpn")) fill = fill || Distance(img.pixel(x, y), ZoneFill(key)) <= 6;
        if (fill && !inside) ++tiles;
        inside = fill;
    }
    return tiles;
}

TEST(DataPicture, SplitPictureShowsOneTileInItsZoneColourPerRoot) {
    const Split two{"汉", "icy", {"氵", "又"}, "ic", false, {}};
    const Split four{"赢", "ynky", {"亡", "口", "月", "贝"}, "ykem", false, {}};
    const QImage plain = RenderPicture({"汉", "icy", "", "ic", "", nullptr, nullptr}, TestFonts());
    const QImage withTwo = RenderPicture({"汉", "icy", "", "ic", "", &two, nullptr}, TestFonts());
    const QImage withFour = RenderPicture({"赢", "ynky", "", "", "", &four, nullptr}, TestFonts());
    ASSERT_EQ(withTwo.size(), QSize(kPictureWidth, kPictureHeight));

    EXPECT_EQ(Tiles(plain, 60), 0);
    EXPECT_EQ(Tiles(withTwo, 60), 2);  // and the identification letter on a neutral tile
    EXPECT_EQ(Tiles(withFour, 60), 4);
    const QRect tileRow(0, 58, 110, 24);
    EXPECT_GT(PixelsNear(withTwo, ZoneFill('i'), tileRow), 100);  // 氵 on i: zone 4
    EXPECT_GT(PixelsNear(withTwo, ZoneFill('c'), tileRow), 100);  // 又 on c: zone 5
    EXPECT_EQ(PixelsNear(withTwo, ZoneFill('g'), tileRow), 0);
    // Key letters under the three tiles (17, 43, 69) in the zone's ink: i c y.
    EXPECT_EQ(InkZone(withTwo, QRect(17, 84, 24, 13)), 4);
    EXPECT_EQ(InkZone(withTwo, QRect(43, 84, 24, 13)), 5);
    EXPECT_EQ(InkZone(withTwo, QRect(69, 84, 24, 13)), 4);
}

// Every letter of the full code gets a tile: the roots, then what the others stand for.
TEST(DataPicture, LettersThatAreNoRootGetMarks) {
    using K = Tile::Kind;
    const struct {
        Split split;
        std::vector<K> kinds;
        std::vector<std::string> glyphs;
        int structure;  // of the identification mark, if any
    } cases[] = {
        {{"定", "pghu", {"宀", "一", "龰"}, "pgh", false, {}},
         {K::Root, K::Root, K::Root, K::Identification},
         {"宀", "一", "龰", "丶"},
         2},
        {{"汉", "icy", {"氵", "又"}, "ic", false, {}}, {K::Root, K::Root, K::Identification}, {"氵", "又", "丶"}, 1},
        {{"困", "lsi", {"囗", "木"}, "ls", false, {}}, {K::Root, K::Root, K::Identification}, {"囗", "木", "丶"}, 3},
        {{"五", "gghg", {"五"}, "g", false, {}},
         {K::Root, K::Stroke, K::Stroke, K::Stroke},
         {"五", "一", "丨", "一"},
         0},
        {{"十", "fgh", {"十"}, "f", false, {}}, {K::Root, K::Stroke, K::Stroke}, {"十", "一", "丨"}, 0},
        {{"一", "ggll", {"一"}, "g", false, {}}, {K::Root, K::Stroke, K::Filler, K::Filler}, {"一", "一", "", ""}, 0},
        {{"工", "aaaa", {"工"}, "a", false, {}},
         {K::Root, K::KeyName, K::KeyName, K::KeyName},
         {"工", "工", "工", "工"},
         0},
        {{"麓", "ssyx", {"木", "木", "广", "コ", "丨", "二", "比"}, "ssynhfx", false, {}},
         std::vector<K>(7, K::Root),
         {"木", "木", "广", "コ", "丨", "二", "比"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.split.character);
        const std::vector<Tile> tiles = TilesOf(c.split, c.split.fullCode);
        ASSERT_EQ(tiles.size(), c.kinds.size());
        std::string letters;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].kind, c.kinds[i]) << i;
            EXPECT_EQ(tiles[i].glyph, c.glyphs[i]) << i;
            letters += tiles[i].key;
            if (tiles[i].kind == K::Identification) {
                EXPECT_EQ(tiles[i].structure, c.structure);
            }
        }
        EXPECT_EQ(letters, c.split.roots.size() > c.split.fullCode.size() ? c.split.keys : c.split.fullCode);
    }
}

// Roots that no face has as one glyph still get ink, and 亠口 is one tile.
TEST(DataPicture, EveryRootTileHasInk) {
    for (const char* root : {"𠂉", "亠口", "龶", "⺆", "𠂇", "卩", "土", "龰", "㇏"}) {
        SCOPED_TRACE(root);
        EXPECT_NE(ResolveRoot(root, TestFonts()).source, RootDrawing::Source::None);
        const Split split{"每", "txgu", {root, "⺟", "一"}, "txg", false, {}};
        PictureStats stats;
        const QImage img = RenderPicture({"每", "txgu", "", "tx", "txg", &split, nullptr}, TestFonts(), &stats);
        EXPECT_EQ(stats.tiles, 4);
        EXPECT_EQ(stats.blankTiles, 0);
        EXPECT_EQ(Tiles(img, 59), 3);
    }
    EXPECT_EQ(ResolveRoot("亠口", TestFonts()).source, RootDrawing::Source::Shape);
    // A root nothing can draw is counted, so the builder can refuse the picture.
    const Split none{"每", "txgu", {"\xEE\x80\x80", "⺟", "一"}, "txg", false, {}};
    PictureStats stats;
    RenderPicture({"每", "txgu", "", "", "", &none, nullptr}, TestFonts(), &stats);
    EXPECT_EQ(stats.blankTiles, 1);
    EXPECT_EQ(stats.blankRoots, std::vector<std::string>{"\xEE\x80\x80"});
}

// A root no face draws is cut out of a character whose outline fits its split.
TEST(DataPicture, RootArtCutsMissingRootsFromOutlines) {
    // Two strokes each for the two roots; unclear medians leave the kinds open.
    Outline outline;
    ASSERT_TRUE(
        ParseOutline("{\"strokes\":[\"M 100 800 L 300 800 L 300 600 Z\",\"M 100 500 L 300 500 L 300 300 Z\","
                     "\"M 600 800 L 900 800 L 900 600 Z\",\"M 600 500 L 900 500 L 900 300 Z\"],"
                     "\"medians\":[[[0,0],[0,0]],[[0,0],[0,0]],[[0,0],[0,0]],[[0,0],[0,0]]]}",
                     outline));
    const std::map<std::string, Split> splits = {{"京", {"京", "yiu", {"亠口", "小"}, "yi", false, {"12", "34"}}},
                                                 {"亭", {"亭", "ypsj", {"亠口", "冖", "丁"}, "yps", false, {}}}};
    const std::map<std::string, Outline> outlines = {{"京", outline}};
    RootArt art;
    art.Build(splits, outlines, TestFonts());
    const RootDrawing cut = art.Find("亠口", TestFonts());
    EXPECT_EQ(cut.source, RootDrawing::Source::Outline);
    EXPECT_EQ(cut.from, "京");
    EXPECT_EQ(cut.path.boundingRect().toRect(), QRect(100, 100, 200, 500));  // the first two strokes, y down
    EXPECT_EQ(art.Find("小", TestFonts()).source, RootDrawing::Source::Face);
}

// Where the ink of a box stands out from its fill: its bounding box (empty without ink).
QRect InkBox(const QImage& img, QRect box, QColor fill) {
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (Distance(img.pixel(x, y), fill) > 120) ink |= QRect(x, y, 1, 1);
    return ink;
}

// A glyph written for part of its character (豸 for the three-stroke bottom of 豸)
// shows only the strokes its root takes: cut from the character's outline, else
// from the glyph's own character's outline, else whole and counted.
TEST(DataPicture, StandInRootShowsOnlyItsOwnStrokes) {
    // 豸 in seven strokes: four small squares on top (爫), then three in a row at the bottom.
    std::string strokes, medians;
    const auto square = [&](int x, int y) {
        strokes += std::string(strokes.empty() ? "" : ",") + "\"M " + std::to_string(x) + " " + std::to_string(y) +
                   " L " + std::to_string(x + 150) + " " + std::to_string(y) + " L " + std::to_string(x + 150) + " " +
                   std::to_string(y - 150) + " L " + std::to_string(x) + " " + std::to_string(y - 150) + " Z\"";
        medians += std::string(medians.empty() ? "" : ",") + "[[0,0],[0,0]]";
    };
    for (int x : {300, 600}) square(x, 800);
    for (int x : {300, 600}) square(x, 550);
    for (int x : {100, 437, 774}) square(x, 150);
    Outline outline;
    ASSERT_TRUE(ParseOutline("{\"strokes\":[" + strokes + "],\"medians\":[" + medians + "]}", outline));
    const std::map<std::string, std::string> strokeTable = {{"豸", "3443533"}, {"爫", "3443"}};
    const Split zhi{"豸", "eer", {"爫", "豸"}, "ee", false, {}, {0, 0, 0, 0, 1, 1, 1}};
    const Split bao{"豹", "eeqy", {"爫", "豸", "勹", "丶"}, "eeqy", false, {}, {0, 0, 0, 0, 1, 1, 1, 2, 2, 3}};
    const std::map<std::string, Split> splits = {{"豸", zhi}, {"豹", bao}};
    ASSERT_TRUE(OutlineFitsSplit(outline, zhi, strokeTable.at("豸")));

    RootArt plain, counted, withOutline;
    plain.Build(splits, {}, TestFonts());
    counted.Build(splits, {}, TestFonts(), strokeTable);
    withOutline.Build(splits, {{"豸", outline}}, TestFonts(), strokeTable);
    EXPECT_EQ(counted.GlyphStrokes("豸"), 7u);
    EXPECT_EQ(counted.StandInCut("豸"), nullptr);
    ASSERT_NE(withOutline.StandInCut("豸"), nullptr);
    EXPECT_EQ(withOutline.StandInCut("豸")->from, "豸");
    EXPECT_EQ(withOutline.StandInCut("豸")->path.boundingRect().toRect(), QRect(100, 750, 824, 150));  // y down
    EXPECT_EQ(withOutline.StandInCut("爫"), nullptr);  // all four of its strokes: its own glyph

    const auto render =
        [&](const std::string& ch, const Split& split, const Outline* o, const RootArt& art, PictureStats& stats) {
            PictureSpec picture{ch, split.fullCode, "", "", "", &split, o, &art};
            if (o) picture.strokes = strokeTable.at(ch);
            return RenderPicture(picture, TestFonts(), &stats);
        };
    // Three tiles for 豸 (two roots and the identification letter), four for 豹.
    const QRect zhiTile(44, 59, 22, 22), baoTile(31, 59, 22, 22), zhiTop(18, 59, 22, 22);
    PictureStats wholeStats, ownStats, borrowedStats, uncountedStats;
    const QImage whole = render("豸", zhi, nullptr, counted, wholeStats);
    const QImage own = render("豸", zhi, &outline, counted, ownStats);
    const QImage borrowed = render("豹", bao, nullptr, withOutline, borrowedStats);
    const QImage uncounted = render("豸", zhi, nullptr, plain, uncountedStats);

    EXPECT_EQ(wholeStats.standInWhole, std::vector<std::string>{"豸"});
    EXPECT_EQ(ownStats.standInOwn, 1);
    EXPECT_TRUE(ownStats.standInWhole.empty());
    EXPECT_EQ(borrowedStats.standInBorrowed, 1);
    EXPECT_TRUE(borrowedStats.standInWhole.empty());
    EXPECT_EQ(uncountedStats.standInWhole.size() + uncountedStats.standInOwn + uncountedStats.standInBorrowed, 0u);
    for (const PictureStats* st : {&wholeStats, &ownStats, &borrowedStats}) EXPECT_EQ(st->blankTiles, 0);

    // The whole glyph is about as tall as wide; the three bottom strokes make a flat band.
    const QRect wholeInk = InkBox(whole, zhiTile, ZoneFill('e'));
    EXPECT_EQ(wholeInk, InkBox(uncounted, zhiTile, ZoneFill('e')));
    EXPECT_GT(wholeInk.height() * 2, wholeInk.width());
    for (const auto& [img, tile] : {std::pair{own, zhiTile}, std::pair{borrowed, baoTile}}) {
        const QRect ink = InkBox(img, tile, ZoneFill('e'));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.width(), 3 * ink.height()) << ink.width() << "x" << ink.height();
    }
    // The root that takes all of its glyph's strokes keeps its glyph.
    EXPECT_FALSE(Differs(whole, own, zhiTop));
}

// Splits of up to eleven roots keep every root glyph at its size in a four-root
// picture: two rows, then three, never narrower tiles.
TEST(DataPicture, LongSplitsKeepTheirRootsFullSize) {
    const auto inkPerRoot = [](int n, int& rows) {
        Split s{"麝",
                "ynjf",
                std::vector<std::string>(static_cast<size_t>(n), "口"),
                std::string(static_cast<size_t>(n), 'k'),
                false,
                {}};
        PictureStats stats;
        const QImage img = RenderPicture({"麝", "ynjf", "", "", "", &s, nullptr}, TestFonts(), &stats);
        rows = stats.rows;
        EXPECT_EQ(stats.blankTiles, 0);
        EXPECT_FALSE(stats.smallTiles);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ink += Distance(img.pixel(x, y), ZoneInk('k').darker(140)) < 60;
        return static_cast<double>(ink) / n;
    };
    int rows = 0;
    const double four = inkPerRoot(4, rows);
    EXPECT_EQ(rows, 1);
    for (const auto& [n, expectRows] : std::vector<std::pair<int, int>>{{5, 2}, {8, 2}, {9, 3}, {11, 3}}) {
        const double ink = inkPerRoot(n, rows);
        EXPECT_EQ(rows, expectRows) << n;
        EXPECT_NEAR(ink, four, four * 0.1) << n << " roots";
    }
}

// With stroke outlines the character itself is drawn stroke by stroke, each in
// the ink of its root's key; an outline that does not fit the split is not used.
TEST(DataPicture, StrokesTakeTheColourOfTheirRoot) {
    // Two roots of one stroke each: a bar on the left (i, zone 4), one on the right (c, zone 5).
    const Split split{"汉", "icy", {"氵", "又"}, "ic", false, {"2", "2"}};
    Outline outline;
    ASSERT_TRUE(
        ParseOutline("{\"strokes\":[\"M 150 850 L 400 850 L 400 -50 L 150 -50 Z\","
                     "\"M 620 850 L 870 850 L 870 -50 L 620 -50 Z\"],"
                     "\"medians\":[[[275,850],[275,400],[275,-50]],[[745,850],[745,400],[745,-50]]]}",
                     outline));
    ASSERT_TRUE(OutlineFitsSplit(outline, split));
    const QImage coloured = RenderPicture({"汉", "icy", "", "ic", "", &split, &outline}, TestFonts());
    // The character's square: 52 pixels at (29, 2).
    EXPECT_EQ(InkZone(coloured, QRect(29, 4, 26, 48)), 4);
    EXPECT_EQ(InkZone(coloured, QRect(55, 4, 26, 48)), 5);

    const Split otherStrokes{"汉", "icy", {"氵", "又"}, "ic", false, {"1", "1"}};
    EXPECT_FALSE(OutlineFitsSplit(outline, otherStrokes));
    const QImage plain = RenderPicture({"汉", "icy", "", "ic", "", &otherStrokes, &outline}, TestFonts());
    const QImage noOutline = RenderPicture({"汉", "icy", "", "ic", "", &otherStrokes, nullptr}, TestFonts());
    EXPECT_EQ(plain, noOutline);
    // The character in its own dark ink: no stroke in a zone's ink.
    const QRect square(29, 4, 52, 48);
    EXPECT_GT(PixelsNear(coloured, ZoneInk('i'), square), 200);
    EXPECT_EQ(PixelsNear(plain, ZoneInk('i'), square), 0);
    EXPECT_EQ(PixelsNear(plain, ZoneInk('c'), square), 0);
}

// A root's own strokes may come in another order in the outline: each stroke
// still falls into its root's run. Strokes that cross into another root's run do not fit.
TEST(DataPicture, OutlineMayOrderARootsOwnStrokesDifferently) {
    const auto outline = [](const char* kinds) {
        std::string json = "{\"strokes\":[", medians = "\"medians\":[";
        for (const char* k = kinds; *k; ++k) {
            json += std::string(k == kinds ? "" : ",") + "\"M 0 0 L 10 0 L 10 10 Z\"";
            medians +=
                std::string(k == kinds ? "" : ",") + (*k == '1' ? "[[100,500],[900,500]]" : "[[500,900],[500,100]]");
        }
        Outline o;
        EXPECT_TRUE(ParseOutline(json + "]," + medians + "]}", o));
        return o;
    };
    const Split split{"十", "fgh", {"十", "丨"}, "fh", false, {"12", "2"}};
    EXPECT_TRUE(OutlineFitsSplit(outline("122"), split));
    EXPECT_TRUE(OutlineFitsSplit(outline("212"), split));   // 十 written vertical first
    EXPECT_FALSE(OutlineFitsSplit(outline("221"), split));  // a stroke of one root in the other's run
    EXPECT_FALSE(OutlineFitsSplit(outline("12"), split));
}

// Roots written around each other (a frame closed after what it holds): the split
// gives a root per stroke, the stroke table the strokes, and each stroke takes its
// own root's ink wherever it falls in the writing order.
TEST(DataPicture, InterleavedRootsColourEachStrokeByItsRoot) {
    // Left bar and right bar of a frame (l, zone 2) around a short middle bar (g, zone 1).
    const Split split{"国", "lgi", {"囗", "王"}, "lg", false, {}, {0, 1, 0}};
    const auto outline = [](bool middleLast) {
        const std::string left = "\"M 100 850 L 250 850 L 250 -50 L 100 -50 Z\"",
                          middle = "\"M 420 500 L 600 500 L 600 400 L 420 400 Z\"",
                          right = "\"M 770 850 L 920 850 L 920 -50 L 770 -50 Z\"";
        const std::string mLeft = "[[175,850],[175,-50]]", mMiddle = "[[420,450],[600,450]]",
                          mRight = "[[845,850],[845,-50]]";
        Outline o;
        EXPECT_TRUE(ParseOutline(middleLast ? "{\"strokes\":[" + left + "," + right + "," + middle + "],\"medians\":[" +
                                                  mLeft + "," + mRight + "," + mMiddle + "]}"
                                            : "{\"strokes\":[" + left + "," + middle + "," + right + "],\"medians\":[" +
                                                  mLeft + "," + mMiddle + "," + mRight + "]}",
                                 o));
        return o;
    };
    const Outline inOrder = outline(false);
    ASSERT_TRUE(OutlineFitsSplit(inOrder, split, "212"));
    PictureSpec picture{"国", "lgi", "", "lg", "", &split, &inOrder};
    picture.strokes = "212";
    const QImage coloured = RenderPicture(picture, TestFonts());
    EXPECT_EQ(InkZone(coloured, QRect(30, 4, 14, 48)), 2);
    EXPECT_EQ(InkZone(coloured, QRect(50, 20, 8, 10)), 1);
    EXPECT_EQ(InkZone(coloured, QRect(67, 4, 14, 48)), 2);

    // Without the table's strokes, with another number of them or other kinds,
    // or with the middle bar written where the frame's stroke is due: black.
    EXPECT_FALSE(OutlineFitsSplit(inOrder, split));
    EXPECT_FALSE(OutlineFitsSplit(inOrder, split, "2122"));
    EXPECT_FALSE(OutlineFitsSplit(inOrder, split, "222"));
    EXPECT_FALSE(OutlineFitsSplit(outline(true), split, "212"));
    picture.strokes = "222";
    const QImage plain = RenderPicture(picture, TestFonts());
    EXPECT_EQ(PixelsNear(plain, ZoneInk('l'), QRect(29, 4, 52, 48)), 0);
}

TEST(DataPicture, IndexedCopyStaysCloseToTheOriginal) {
    const Split split{"的", "rqyy", {"白", "勹", "丶"}, "rqy", false, {}};
    for (const Split* s : {static_cast<const Split*>(nullptr), &split}) {
        const QImage rgb = RenderPicture({"的", "rqyy", "r", "", "rqy", s}, TestFonts());
        const QImage indexed = ToIndexed(rgb, s != nullptr);
        ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
        ASSERT_LE(indexed.colorCount(), 256);
        long total = 0;
        int worst = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) {
                const int d = Distance(indexed.pixel(x, y), QColor(rgb.pixel(x, y)));
                total += d;
                worst = std::max(worst, d);
            }
        }
        EXPECT_LT(static_cast<double>(total) / (rgb.width() * rgb.height()), 1.5) << (s ? "split" : "plain");
        EXPECT_LE(worst, 60) << (s ? "split" : "plain");
        EXPECT_EQ(indexed.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST(DataPicture, RenderAllWritesOnePngPerCharacterTheSameEachTime) {
    const Split split{"汉", "icy", {"氵", "又"}, "ic", false, {}};
    const std::vector<PictureSpec> specs = {{"的", "rqyy", "r", "", "rqy", nullptr},
                                            {"汉", "icy", "", "ic", "", &split},
                                            {"乗", "tuxv", "", "", "", nullptr}};
    QTemporaryDir a, b;
    std::string error;
    ASSERT_TRUE(RenderAll(specs, TestFonts(), a.path().toStdString(), 3, error)) << error;
    ASSERT_TRUE(RenderAll(specs, TestFonts(), b.path().toStdString(), 1, error)) << error;
    EXPECT_EQ(QDir(a.path()).entryList(QDir::Files).size(), 3);
    for (const PictureSpec& s : specs) {
        const QString name = QString::fromStdString(s.character) + ".wgph";
        QFile fa(a.filePath(name)), fb(b.filePath(name));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly)) << name.toStdString();
        ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
        const QByteArray bytes = fa.readAll();
        EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(bytes, fb.readAll()) << name.toStdString();
        QImage back;
        ASSERT_TRUE(back.loadFromData(bytes, "PNG"));
        EXPECT_EQ(back.size(), QSize(kPictureWidth, kPictureHeight));
    }
    EXPECT_FALSE(RenderAll(specs, TestFonts(), a.path().toStdString() + "/missing/dir", 2, error));
    EXPECT_FALSE(error.empty());
}

TEST(DataPicture, MissingKaiFaceIsAnError) {
    Fonts f;
    std::string error;
    EXPECT_FALSE(LoadFonts("/nonexistent/kai.ttc", "", "", f, error));
    EXPECT_NE(error.find("Kai"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no platform plugin.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
