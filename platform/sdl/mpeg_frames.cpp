// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/mpeg_frames.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace platform::sdl {
namespace {

// Bit rates in kbit/s by bit-rate index; index 0 (free format) and 15 (bad) stay 0.
constexpr std::array<std::array<int, 16>, 5> kBitRates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2/2.5 layers II, III
}};

constexpr std::array<int, 3> kMpeg1Rates{44100, 48000, 32000};

// Enough to find the first frame behind some junk, as decoders do, and the header after it.
constexpr std::streamsize kScanWindow = 64 * 1024 + 4096;

unsigned char at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

bool sameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

}  // namespace

std::optional<MpegFrameHeader> ParseMpegFrameHeader(std::string_view h) {
    if (h.size() < 4 || at(h, 0) != 0xFF || (at(h, 1) & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (at(h, 1) >> 3) & 3;
    const int layerBits = (at(h, 1) >> 1) & 3;
    const int rateIndex = at(h, 2) >> 4;
    const int sampleIndex = (at(h, 2) >> 2) & 3;
    const int padding = (at(h, 2) >> 1) & 1;
    if (versionBits == 1 || layerBits == 0 || sampleIndex == 3) return std::nullopt;

    MpegFrameHeader out;
    out.version = versionBits == 3 ? 10 : versionBits == 2 ? 20 : 25;
    out.layer = 4 - layerBits;
    const int divisor = out.version == 10 ? 1 : out.version == 20 ? 2 : 4;
    out.sampleRate = kMpeg1Rates[sampleIndex] / divisor;

    const size_t table = out.version == 10 ? out.layer - 1 : (out.layer == 1 ? 3 : 4);
    const long bitRate = kBitRates[table][rateIndex] * 1000L;
    if (bitRate == 0) return std::nullopt;

    if (out.layer == 1) {
        out.length = static_cast<int>((12 * bitRate / out.sampleRate + padding) * 4);
    } else {
        // MPEG-2 and 2.5 layer III frames carry half the samples of MPEG-1 frames.
        const long factor = (out.layer == 3 && out.version != 10) ? 72 : 144;
        out.length = static_cast<int>(factor * bitRate / out.sampleRate + padding);
    }
    return out;
}

uint64_t Id3v2TagSize(std::string_view d) {
    if (d.size() < 10 || d.substr(0, 3) != "ID3" || at(d, 3) == 0xFF || at(d, 4) == 0xFF) return 0;
    uint64_t size = 0;
    for (size_t i = 6; i < 10; ++i) {
        if (at(d, i) & 0x80) return 0;  // sizes are sync-safe: seven bits per byte
        size = (size << 7) | at(d, i);
    }
    const bool footer = (at(d, 5) & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

bool HasMpegFrames(std::string_view data, bool atEnd) {
    for (size_t i = 0; i + 4 <= data.size(); ++i) {
        if (at(data, i) != 0xFF) continue;
        const auto first = ParseMpegFrameHeader(data.substr(i, 4));
        if (!first) continue;
        const size_t next = i + static_cast<size_t>(first->length);
        if (next + 4 <= data.size()) {
            const auto second = ParseMpegFrameHeader(data.substr(next, 4));
            if (second && sameStream(*first, *second)) return true;
        }
        if (atEnd) {
            if (next == data.size()) return true;
            if (next + 128 == data.size() && data.substr(next, 3) == "TAG") return true;
        }
    }
    return false;
}

bool FileHasMpegFrames(const std::string& utf8Path) {
    std::ifstream in(std::filesystem::path(utf8Path), std::ios::binary);
    if (!in) return false;
    std::string head(10, '\0');
    in.read(head.data(), 10);
    head.resize(static_cast<size_t>(in.gcount()));
    const uint64_t tag = Id3v2TagSize(head);
    in.clear();
    in.seekg(static_cast<std::streamoff>(tag));
    if (!in) return false;
    std::string window(static_cast<size_t>(kScanWindow), '\0');
    in.read(window.data(), kScanWindow);
    const std::streamsize got = in.gcount();
    window.resize(static_cast<size_t>(got));
    return HasMpegFrames(window, got < kScanWindow);
}

}  // namespace platform::sdl
