// SPDX-License-Identifier: GPL-3.0-or-later
// The PCX decoder on hand-made files: every layout it reads, and refusal of
// anything malformed or cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcx_fixtures.h"
#include "platform/pcx.h"

namespace qttest {
namespace {

using platform::pcx::Decode;
using platform::pcx::Image;

struct LayoutCase {
    const char* name;
    std::string file;
    int width, height;
    std::vector<uint32_t> pixels;
};

std::vector<LayoutCase> layoutCases() {
    constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, W = 0xFFFFFFFF;
    const std::vector<Rgb> pal4 = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<Rgb> pal16;
    for (int i = 0; i < 16; ++i)
        pal16.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i)});
    std::vector<LayoutCase> cases;
    // 8 bit, 256-colour palette at the end; the run 0xC3 (three times 1) runs on
    // from the end of line 0 into line 1.
    cases.push_back({"8-bit palette",
                     pcx({8, 1, 3, 2, 4}, {0x01, 0x01, 0xC3, 0x01, 0x03, 0x02, 0x00}, {}, pal4),
                     3,
                     2,
                     {R, R, R, R, B, G}});
    // 24 bit: three planes R, G, B per line.
    cases.push_back(
        {"24-bit planar", pcx({8, 3, 2, 1, 2}, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}), 2, 1, {0xFF103050, 0xFF204060}});
    // 1 bit mono with an empty header palette: black and white; bytes >= 0xC0 need a run.
    cases.push_back(
        {"1-bit mono", pcx({1, 1, 10, 1, 2}, {0xC1, 0xA0, 0xC1, 0x40}), 10, 1, {W, K, W, K, K, K, K, K, K, W}});
    // 4 bit, one plane, header palette: two pixels per byte, high nibble first.
    cases.push_back({"4-bit packed", pcx({4, 1, 3, 1, 2}, {0x12, 0x30}, pal4), 3, 1, {R, G, B}});
    // 2 bit, one plane: four pixels per byte.
    cases.push_back({"2-bit packed", pcx({2, 1, 4, 1, 2}, {0x1B, 0x00}, pal4), 4, 1, {K, R, G, B}});
    // 1 bit, 4 planes (EGA), uncompressed: plane p gives bit p of the palette index.
    // Pixel 0 has planes 0 and 2 set (index 5), pixel 1 planes 1 and 2 (index 6).
    PcxSpec ega{1, 4, 2, 1, 2};
    ega.encoding = 0;
    cases.push_back({"EGA planar",
                     pcx(ega, {0x80, 0x00, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x00}, pal16),
                     2,
                     1,
                     {0xFF000000u | (80u << 16) | (175u << 8) | 5u, 0xFF000000u | (96u << 16) | (159u << 8) | 6u}});
    return cases;
}

TEST(PcxDecode, ReadsEveryLayout) {
    for (const LayoutCase& c : layoutCases()) {
        Image img;
        ASSERT_TRUE(Decode(c.file, img)) << c.name;
        EXPECT_EQ(img.width, c.width) << c.name;
        EXPECT_EQ(img.height, c.height) << c.name;
        EXPECT_EQ(img.pixels, c.pixels) << c.name;
    }
}

TEST(PcxDecode, EveryCutShortFileIsRefused) {
    for (const LayoutCase& c : layoutCases()) {
        for (size_t n = 0; n < c.file.size(); ++n) {
            Image img;
            EXPECT_FALSE(Decode(std::string_view(c.file).substr(0, n), img)) << c.name << " cut at " << n;
        }
    }
}

TEST(PcxDecode, MalformedHeadersAreRefused) {
    const std::string good = pcx({8, 1, 2, 2, 2}, {0, 0, 0, 0});
    auto with = [&](size_t at, unsigned char value) {
        std::string s = good;
        s[at] = static_cast<char>(value);
        return s;
    };
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"magic", with(0, 0x0B)},
        {"version", with(1, 1)},
        {"encoding", with(2, 2)},
        {"bits", with(3, 3)},
        {"planes for 8 bits", with(65, 2)},
        {"planes for 4 bits", with(3, 4).replace(65, 1, 1, '\x02')},
        {"xmax before xmin", with(4, 5)},
        {"bytes per line too small", with(66, 1)},
        {"no palette marker", with(good.size() - 769, 0x00)},
    };
    Image img;
    ASSERT_TRUE(Decode(good, img));
    for (const auto& c : cases) EXPECT_FALSE(Decode(c.file, img)) << c.what;
}

TEST(PcxDecode, OversizedPicturesAreRefusedFromTheHeader) {
    // 5000 x 1, data for it all present: still refused by the side limit.
    std::vector<uint8_t> data(5000 / 8 + 1, 0);
    const std::string wide = pcx({1, 1, 5000, 1, static_cast<int>(data.size())}, data);
    Image img;
    EXPECT_FALSE(Decode(wide, img));
    EXPECT_TRUE(Decode(wide, img, 5000));
    // A 60000 x 60000 header with no data behind it: refused without allocating.
    EXPECT_FALSE(Decode(pcx({8, 1, 60000, 60000, 60000}, {}), img));
}

TEST(PcxDecode, RunAtTheVeryEndWithoutItsValueIsRefused) {
    PcxSpec shape{8, 3, 1, 1, 1};
    Image img;
    EXPECT_TRUE(Decode(pcx(shape, {0xC2, 0x05, 0x07}), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF050507}));
    EXPECT_FALSE(Decode(pcx(shape, {0xC2, 0x05, 0xC1}), img));
}

}  // namespace
}  // namespace qttest
