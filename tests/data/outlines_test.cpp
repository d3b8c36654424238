// SPDX-License-Identifier: GPL-3.0-or-later
// Stroke outlines: reading the path data and medians, and telling stroke kinds
// apart well enough to refuse outlines that are not the code table's strokes.
#include <gtest/gtest.h>

#include <string>

#include "tools/databuilder/outlines.h"

using namespace databuilder;

namespace {

// One stroke per entry: path data and median points, in the file's y-up units.
std::string Json(const std::vector<std::pair<std::string, std::string>>& strokes) {
    std::string paths, medians;
    for (const auto& [path, median] : strokes) {
        paths += (paths.empty() ? "\"" : ",\"") + path + "\"";
        medians += (medians.empty() ? "" : ",") + median;
    }
    return "{\"strokes\":[" + paths + "],\"medians\":[" + medians + "],\"radStrokes\":[0]}";
}

const std::pair<std::string, std::string> kHorizontal{"M 100 500 L 900 500 L 900 460 L 100 460 Z",
                                                      "[[100,480],[500,482],[900,485]]"};
const std::pair<std::string, std::string> kVertical{"M 480 800 Q 500 400 520 0 L 480 0 Z",
                                                    "[[500,800],[500,400],[502,0]]"};
const std::pair<std::string, std::string> kLeftFalling{"M 600 800 C 500 500 400 300 150 100 L 140 120 Z",
                                                       "[[600,800],[380,520],[100,250]]"};
const std::pair<std::string, std::string> kDot{"M 300 700 L 420 560 L 400 540 Z", "[[300,700],[360,630],[420,560]]"};
const std::pair<std::string, std::string> kTurn{"M 100 800 L 800 800 L 800 100 L 760 100 Z",
                                                "[[100,800],[450,800],[800,800],[800,450],[800,100]]"};
// The top dot of 宀 or 忄's left dot, written straight down.
const std::pair<std::string, std::string> kDownDot{"M 490 800 L 510 800 L 510 660 L 490 660 Z",
                                                   "[[500,800],[500,730],[501,660]]"};
const std::pair<std::string, std::string> kHookedVertical{"M 500 800 L 500 100 L 420 160 Z",
                                                          "[[500,800],[500,500],[500,150],[500,120],[430,170]]"};

TEST(StrokeOutlines, PathsAndMediansAreReadInPageUnits) {
    Outline o;
    ASSERT_TRUE(ParseOutline(Json({kHorizontal, kVertical, kLeftFalling}), o));
    ASSERT_EQ(o.strokes.size(), 3u);
    ASSERT_EQ(o.medians.size(), 3u);
    // y' = 900 - y: the horizontal bar at y 460..500 lies at 400..440 on the page.
    const QRectF bar = o.strokes[0].boundingRect();
    EXPECT_DOUBLE_EQ(bar.top(), 400);
    EXPECT_DOUBLE_EQ(bar.bottom(), 440);
    EXPECT_DOUBLE_EQ(bar.left(), 100);
    EXPECT_DOUBLE_EQ(o.medians[1].front().y(), 100);
    EXPECT_DOUBLE_EQ(o.medians[1].back().y(), 900);
}

TEST(StrokeOutlines, MalformedDataIsRefused) {
    Outline o;
    const std::string cases[] = {
        Json({{"L 1 2 Z", "[[1,2],[3,4]]"}}),                // no M first
        Json({{"M 1 2 X 3 4 Z", "[[1,2],[3,4]]"}}),          // unknown command
        Json({{"M 1 2 Q 3 4 5 Z", "[[1,2],[3,4]]"}}),        // a number short
        Json({{"M 1 2 L 3 4 Z", "[[1,2]]"}}),                // a median of one point
        "{\"strokes\":[\"M 1 2 L 3 4 Z\"],\"medians\":[]}",  // medians do not match
        "{\"medians\":[[[1,2],[3,4]]]}",                     // no strokes
        "{\"strokes\":[\"M 1 2 L 3 4 Z\"",                   // cut short
        "",
    };
    for (const std::string& json : cases) EXPECT_FALSE(ParseOutline(json, o)) << json;
}

TEST(StrokeOutlines, KindsAndMatching) {
    Outline o;
    ASSERT_TRUE(ParseOutline(Json({kHorizontal, kVertical, kLeftFalling, kDot, kTurn, kHookedVertical}), o));
    EXPECT_EQ(StrokeKinds(o), "12345?");

    const struct {
        const char* digits;
        bool matches;
    } cases[] = {
        {"123452", true},   // the hooked vertical is a vertical...
        {"123455", true},   // ... or a turning stroke: left open
        {"213452", false},  // two strokes in another order
        {"12345", false},   // one stroke fewer
        {"1234522", false},
        {"123442", false},  // a turning stroke read as a dot
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineMatches(o, c.digits), c.matches) << c.digits;

    // A short stroke straight down is a dot or a vertical, and nothing else.
    Outline dot;
    ASSERT_TRUE(ParseOutline(Json({kDownDot, kHorizontal}), dot));
    EXPECT_EQ(StrokeKinds(dot), "d1");
    for (const char* digits : {"41", "21"}) EXPECT_TRUE(OutlineMatches(dot, digits)) << digits;
    for (const char* digits : {"31", "11", "51", "14"}) EXPECT_FALSE(OutlineMatches(dot, digits)) << digits;
}

}  // namespace
