// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells whether a JPEG, GIF or BMP file is whole, and whether a picture asks
// for more work than one diagram is worth. Qt's readers for these
// formats show whatever part of a cut-short file they could decode; the program
// wants no picture then. Other formats fail by themselves and pass this check.
#include <string_view>

namespace platform::qt {

bool PictureLooksComplete(std::string_view bytes);

// Decoders spend time on structure as well as on pixels: every scan of a
// progressive JPEG is another pass over the whole picture, and every GIF frame
// and PNG chunk is walked. A file with more of these than any real picture has
// is refused, so no picture within the size limit costs more than a moment.
// libjpeg's standard progressions take 6 scans for grey, 10 for YCbCr, 14 for RGB;
// each further scan of a 4096 x 4096 picture costs about 15 ms.
inline constexpr int kMaxJpegScans = 16;
inline constexpr int kMaxGifFrames = 1000;   // only the first is shown; an animation has tens
inline constexpr int kMaxPngChunks = 65536;  // 8 KB data chunks fill the picture file limit with 16384
bool PictureWorkIsBounded(std::string_view bytes);
// Which of those bounds a picture goes beyond, if any.
enum class WorkExcess { None, JpegScans, GifFrames, PngChunks };
WorkExcess PictureWorkExcess(std::string_view bytes);

}  // namespace platform::qt
