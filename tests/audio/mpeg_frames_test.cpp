// SPDX-License-Identifier: GPL-3.0-or-later
// The quick MPEG frame check that keeps garbage away from the decoder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/mpeg_frames.h"

namespace fs = std::filesystem;
using namespace platform::sdl;

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// A frame of the stream given by its header, the body filled with zeros.
std::string frame(const std::string& header) {
    const auto h = ParseMpegFrameHeader(header);
    EXPECT_TRUE(h.has_value());
    std::string f = header;
    f.resize(h ? static_cast<size_t>(h->length) : 4, '\0');
    return f;
}

const std::string kMpeg1Layer3 = bytes({0xFF, 0xFB, 0x90, 0x64});  // 128 kbit/s, 44.1 kHz

TEST(MpegFrameHeader, ReadsLengthsOfEveryVersionAndLayer) {
    const struct {
        std::string header;
        int version, layer, sampleRate, length;
    } cases[] = {
        {kMpeg1Layer3, 10, 3, 44100, 417},
        {bytes({0xFF, 0xFB, 0x92, 0x64}), 10, 3, 44100, 418},   // padding bit
        {bytes({0xFF, 0xFB, 0xE8, 0x00}), 10, 3, 32000, 1440},  // 320 kbit/s
        {bytes({0xFF, 0xFD, 0xC4, 0x00}), 10, 2, 48000, 768},   // 256 kbit/s
        {bytes({0xFF, 0xFF, 0x90, 0x00}), 10, 1, 44100, 312},   // 288 kbit/s, slots of 4 bytes
        {bytes({0xFF, 0xF3, 0x80, 0x00}), 20, 3, 22050, 208},   // 64 kbit/s, half-size frames
        {bytes({0xFF, 0xF5, 0x80, 0x00}), 20, 2, 22050, 417},   // layer II keeps the full factor
        {bytes({0xFF, 0xE3, 0x10, 0x00}), 25, 3, 11025, 52},    // 8 kbit/s
    };
    for (const auto& c : cases) {
        const auto h = ParseMpegFrameHeader(c.header);
        ASSERT_TRUE(h.has_value()) << testing::PrintToString(c.header);
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->layer, c.layer);
        EXPECT_EQ(h->sampleRate, c.sampleRate);
        EXPECT_EQ(h->length, c.length) << testing::PrintToString(c.header);
    }
}

TEST(MpegFrameHeader, RefusesReservedAndUnknownFields) {
    const struct {
        const char* what;
        std::string header;
    } cases[] = {
        {"no sync", bytes({0xFF, 0x7B, 0x90, 0x64})},
        {"no sync in the first byte", bytes({0xFE, 0xFB, 0x90, 0x64})},
        {"reserved version", bytes({0xFF, 0xEB, 0x90, 0x64})},
        {"reserved layer", bytes({0xFF, 0xF9, 0x90, 0x64})},
        {"free bit rate", bytes({0xFF, 0xFB, 0x00, 0x64})},
        {"bad bit rate", bytes({0xFF, 0xFB, 0xF0, 0x64})},
        {"reserved sample rate", bytes({0xFF, 0xFB, 0x9C, 0x64})},
        {"too short", bytes({0xFF, 0xFB, 0x90})},
        {"text", "ID3 "},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseMpegFrameHeader(c.header).has_value()) << c.what;
}

TEST(MpegFrames, NeedTwoFramesOfOneStreamOrAFrameThatEndsTheFile) {
    const std::string one = frame(kMpeg1Layer3);
    const std::string otherRate = frame(bytes({0xFF, 0xFB, 0x94, 0x64}));  // 48 kHz
    const std::string text = "plain text that merely contains \xFF\xFB\x90\x64 once, and more text after it";
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    const struct {
        const char* what;
        std::string data;
        bool atEnd;
        bool expected;
    } cases[] = {
        {"two frames", one + one, false, true},
        {"two frames behind junk", std::string(5000, 'x') + one + one, false, true},
        {"a frame, then text", one + "this is not a frame header", false, false},
        {"a frame, then text at the end", one + "tail", true, false},
        {"header in the middle of text", text, true, false},
        {"two streams do not chain", one + otherRate, false, false},
        {"one frame that ends the file", one, true, true},
        {"one frame, the window ends there", one, false, false},
        {"one frame and an ID3v1 tag", one + id3v1, true, true},
        {"nothing", "", true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasMpegFrames(c.data, c.atEnd), c.expected) << c.what;
}

TEST(MpegFrames, Id3v2TagSizeIsSyncSafeAndCountsTheFooter) {
    EXPECT_EQ(Id3v2TagSize(bytes({'I', 'D', '3', 4, 0, 0x00, 0, 0, 2, 1})), 10u + 257u);
    EXPECT_EQ(Id3v2TagSize(bytes({'I', 'D', '3', 4, 0, 0x10, 0, 0, 2, 1})), 10u + 257u + 10u);
    EXPECT_EQ(Id3v2TagSize(bytes({'I', 'D', '3', 4, 0, 0x00, 0, 0, 0x82, 1})), 0u);  // not sync-safe
    EXPECT_EQ(Id3v2TagSize(bytes({'I', 'D', '3', 4, 0})), 0u);
    EXPECT_EQ(Id3v2TagSize(kMpeg1Layer3 + "......"), 0u);
}

TEST(MpegFrames, FileCheckLooksPastALargeTag) {
    std::string pattern = (fs::temp_directory_path() / "qinghe-mpeg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // A 200 000-byte tag (pictures make tags this big) puts the frames far beyond the scan window.
    const uint32_t size = 200000;
    std::string tag = bytes({'I',
                             'D',
                             '3',
                             3,
                             0,
                             0,
                             int((size >> 21) & 0x7F),
                             int((size >> 14) & 0x7F),
                             int((size >> 7) & 0x7F),
                             int(size & 0x7F)});
    tag += std::string(size, '\xFF');  // sync bytes in the tag must not be mistaken for frames
    const std::string one = frame(kMpeg1Layer3);
    std::ofstream(dir / "tagged.mp3", std::ios::binary) << tag << one << one << one;
    std::ofstream(dir / "tag-only.mp3", std::ios::binary) << tag;

    EXPECT_TRUE(FileHasMpegFrames((dir / "tagged.mp3").string()));
    EXPECT_FALSE(FileHasMpegFrames((dir / "tag-only.mp3").string()));
    EXPECT_FALSE(FileHasMpegFrames((dir / "missing.mp3").string()));
    fs::remove_all(dir);
}

}  // namespace
