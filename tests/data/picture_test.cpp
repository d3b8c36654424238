// SPDX-License-Identifier: GPL-3.0-or-later
// The diagram pictures: layout, zone colours, the roots path and the PNG output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "tools/databuilder/render.h"

using namespace databuilder;

namespace {

Fonts& TestFonts() {
    static Fonts fonts = [] {
        Fonts f;
        std::string error;
        EXPECT_TRUE(LoadFonts(QINGHE_TEST_KAI_FONT, QINGHE_TEST_FALLBACK_FONT, QINGHE_TEST_CODE_FONT, f, error)) << error;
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
    const Split five{"赢", "ynky", {"亡", "口", "月", "贝", "凡"}, "ykemm", false, {}};
    const QImage plain = RenderPicture({"汉", "icy", "", "ic", "", nullptr, nullptr}, TestFonts());
    const QImage withTwo = RenderPicture({"汉", "icy", "", "ic", "", &two, nullptr}, TestFonts());
    const QImage withFive = RenderPicture({"赢", "ynky", "", "", "", &five, nullptr}, TestFonts());
    ASSERT_EQ(withTwo.size(), QSize(kPictureWidth, kPictureHeight));
    ASSERT_EQ(withFive.size(), QSize(kPictureWidth, kPictureHeight));

    EXPECT_EQ(Tiles(plain, 60), 0);
    EXPECT_EQ(Tiles(withTwo, 60), 2);
    EXPECT_EQ(Tiles(withFive, 60), 5);
    const QRect tileRow(0, 58, 110, 24);
    EXPECT_GT(PixelsNear(withTwo, ZoneFill('i'), tileRow), 100);  // 氵 on i: zone 4
    EXPECT_GT(PixelsNear(withTwo, ZoneFill('c'), tileRow), 100);  // 又 on c: zone 5
    EXPECT_EQ(PixelsNear(withTwo, ZoneFill('g'), tileRow), 0);
    // Key letters under the tiles in the zone's ink.
    EXPECT_EQ(InkZone(withTwo, QRect(30, 84, 24, 13)), 4);
    EXPECT_EQ(InkZone(withTwo, QRect(56, 84, 24, 13)), 5);
}

// With stroke outlines the character itself is drawn stroke by stroke, each in
// the ink of its root's key; an outline that does not fit the split is not used.
TEST(DataPicture, StrokesTakeTheColourOfTheirRoot) {
    // Two roots of one stroke each: a bar on the left (i, zone 4), one on the right (c, zone 5).
    const Split split{"汉", "icy", {"氵", "又"}, "ic", false, {"2", "2"}};
    Outline outline;
    ASSERT_TRUE(ParseOutline("{\"strokes\":[\"M 150 850 L 400 850 L 400 -50 L 150 -50 Z\","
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
