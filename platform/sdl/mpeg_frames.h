// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cheap look at the start of a file before the decoder gets it: the decoder
// accepts anything that holds MPEG audio frames, but it prints its complaints
// about everything else to stderr, once per attempt. The play list retries bad
// files on every round, so we turn them away here, quietly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sdl {

struct MpegFrameHeader {
    int version = 0;     // 10 for MPEG-1, 20 for MPEG-2, 25 for MPEG-2.5
    int layer = 0;       // 1, 2 or 3
    int sampleRate = 0;  // Hz
    int length = 0;      // bytes, header included
};

// The header starting at the first of the four bytes, or nothing when they do
// not form a header whose frame length is known (free bit rate is refused).
std::optional<MpegFrameHeader> ParseMpegFrameHeader(std::string_view fourBytes);

// Size of the ID3v2 tag at the start of data (0 when there is none).
uint64_t Id3v2TagSize(std::string_view data);

// True when data holds a frame header followed, one frame later, by another
// header of the same stream. A frame that ends exactly where the file ends
// (atEnd) needs no successor, and an ID3v1 tag may follow the last frame.
bool HasMpegFrames(std::string_view data, bool atEnd);

// Reads the start of the file (past an ID3v2 tag) and applies HasMpegFrames.
// utf8Path is a file system path; false when the file cannot be read.
bool FileHasMpegFrames(const std::string& utf8Path);

}  // namespace platform::sdl
