// SPDX-License-Identifier: GPL-3.0-or-later
// Diagram pictures that are cut short or announce a huge size. The learner sees
// a blank slot (the rest of the item as usual), never part of a picture, and
// the program never sets aside memory for a picture it will not show.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "platform/pcx.h"
#include "platform/qt/picture_check.h"
#include "support.h"

namespace reliability {
namespace {

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string PngChunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(Crc32(type + data));
}

// A sample with distinct pixels, so any part of it tells itself from the whole.
QImage Sample(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y * 5) & 0xFF));
    return image;
}

std::string Encode(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return out.toStdString();
}

// GIF without compression to speak of: every pixel a 9-bit literal, a clear
// code before the code width would grow. Qt reads GIF but cannot write it.
std::string Gif(const QImage& image) {
    std::string g = "GIF89a" + le16(image.width()) + le16(image.height()) + std::string("\xF7\x00\x00", 3);
    for (int i = 0; i < 256; ++i)
        g += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(255 - i)};
    g += "\x2C" + le16(0) + le16(0) + le16(image.width()) + le16(image.height()) + std::string("\x00\x08", 2);
    std::string lzw;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](unsigned code) {
        acc |= code << bits;
        bits += 9;
        while (bits >= 8) {
            lzw += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    put(256);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear == 250) {
                put(256);
                sinceClear = 0;
            }
            put(qGray(image.pixel(x, y)));
            ++sinceClear;
        }
    put(257);
    if (bits) lzw += static_cast<char>(acc & 0xFF);
    for (size_t i = 0; i < lzw.size(); i += 255) {
        const std::string block = lzw.substr(i, 255);
        g += static_cast<char>(block.size()) + block;
    }
    return g + std::string("\x00", 1) + ";";
}

// PCX, 24-bit, three planes, uncompressed.
std::string Pcx(const QImage& image, int width = 0, int height = 0) {
    width = width ? width : image.width();
    height = height ? height : image.height();
    const int bpl = (width + 1) / 2 * 2;
    std::string f(128, '\0');
    f[0] = 0x0A, f[1] = 5, f[2] = 0, f[3] = 8;
    f.replace(8, 4, le16(static_cast<unsigned>(width - 1)) + le16(static_cast<unsigned>(height - 1)));
    f[65] = 3;
    f.replace(66, 4, le16(static_cast<unsigned>(bpl)) + le16(1));
    for (int y = 0; y < image.height() && y < height; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bpl; ++x) {
                const QRgb p = x < image.width() ? image.pixel(x, y) : 0;
                f += static_cast<char>(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p));
            }
    return f;
}

// A PNG whose header announces w x h pixels, with one tiny row of data.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string p = "\x89PNG\r\n\x1A\n";
    p += PngChunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5));
    p += PngChunk("IDAT", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
    return p + PngChunk("IEND", "");
}

// A progressive JPEG whose last scan is repeated `copies` times: each scan is
// cheap to store and costs the decoder a pass over the whole picture.
std::string JpegScanBomb(int side, int copies) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    const std::string j = out.toStdString();
    // Walk the segments to the start and end of the last scan (its header and data).
    size_t i = 2, lastScan = 0, eoi = 0;
    while (i + 2 <= j.size()) {
        const unsigned marker = static_cast<unsigned char>(j[i + 1]);
        if (marker == 0xD9) {
            eoi = i;
            break;
        }
        if (i + 4 > j.size()) break;
        const size_t len = (static_cast<unsigned char>(j[i + 2]) << 8) | static_cast<unsigned char>(j[i + 3]);
        size_t next = i + 2 + len;
        if (marker == 0xDA) {
            lastScan = i;
            while (next + 1 < j.size() && !(j[next] == '\xFF' && j[next + 1] != '\0' &&
                                            !(static_cast<unsigned char>(j[next + 1]) >= 0xD0 &&
                                              static_cast<unsigned char>(j[next + 1]) <= 0xD7)))
                ++next;
        }
        i = next;
    }
    EXPECT_TRUE(lastScan && eoi) << "no scan found";
    const std::string scan = j.substr(lastScan, eoi - lastScan);
    std::string bomb = j.substr(0, eoi);
    for (int k = 0; k < copies; ++k) bomb += scan;
    return bomb + "\xFF\xD9";
}

// A GIF with a large screen and many one-pixel frames; only the first is shown.
std::string GifFrameBomb(int side, int frames) {
    std::string g = "GIF89a" + le16(side) + le16(side) + std::string("\x80\x00\x00", 3) + std::string(6, '\0');
    const std::string frame = std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8) + "\x2C" + le16(0) + le16(0) +
                              le16(1) + le16(1) + std::string("\x00\x02\x02\x44\x01\x00", 6);
    for (int k = 0; k < frames; ++k) g += frame;
    return g + ";";
}

// A PNG of a 16 x 16 grey picture with `chunks` empty private chunks before its data.
std::string PngChunkBomb(int chunks) {
    std::string p = "\x89PNG\r\n\x1A\n";
    p += PngChunk("IHDR", be32(16) + be32(16) + std::string("\x08\x00\x00\x00\x00", 5));
    const std::string empty = PngChunk("prVt", "");
    for (int k = 0; k < chunks; ++k) p += empty;
    const std::string one = Encode(QImage(16, 16, QImage::Format_Grayscale8), "png");
    const size_t idat = one.find("IDAT") - 4;
    return p + one.substr(idat);
}

// An interlaced (Adam7) PNG at the size cap, of one colour, so that it is tiny
// on disk. Qt writes no interlaced PNG.
std::string PngInterlacedLargest() {
    const uint32_t side = platform::pcx::kMaxSide;
    const int bytesPerPixel = 4;
    static const int pass[7][4] = {
        {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray raw;
    for (const auto& p : pass) {
        const uint32_t w = (side - p[0] + p[2] - 1) / p[2], h = (side - p[1] + p[3] - 1) / p[3];
        const QByteArray row = QByteArray(1, '\0') + QByteArray(static_cast<qsizetype>(w) * bytesPerPixel, '\x7F');
        for (uint32_t y = 0; y < h; ++y) raw += row;
    }
    const QByteArray zlib = qCompress(raw, 9).mid(4);  // qCompress puts the length in front
    std::string p = "\x89PNG\r\n\x1A\n";
    p += PngChunk("IHDR", be32(side) + be32(side) + std::string("\x08\x06\x00\x00\x01", 5));
    for (qsizetype i = 0; i < zlib.size(); i += 8192) p += PngChunk("IDAT", zlib.mid(i, 8192).toStdString());
    return p + PngChunk("IEND", "");
}

// PCX at the size cap, four planes, every line one long run after another.
std::string PcxRunBomb() {
    const int side = platform::pcx::kMaxSide;
    std::string f(128, '\0');
    f[0] = 0x0A, f[1] = 5, f[2] = 1, f[3] = 8;
    f.replace(8, 4, le16(side - 1) + le16(side - 1));
    f[65] = 4;
    f.replace(66, 4, le16(side) + le16(1));
    const size_t total = size_t(side) * side * 4;
    for (size_t done = 0; done < total; done += 63) f += std::string("\xFF\x80", 2);
    return f;
}

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drawer.loadWindow(WindowId::Main, false)); }

    platform::PictureHandle load(const std::string& bytes) {
        WriteFile(file, bytes);
        return rig.real.loadPicture(gbk::FromUtf8(file));
    }
    // What the picture looks like on a diagram canvas, drawn the program's way.
    QImage drawn(const platform::Picture& picture) {
        drawer.clearCanvas(ui::main::kCanvasDiagrams);
        drawer.drawPicture(ui::main::kCanvasDiagrams, picture, 0, 0);
        return drawer.canvasImage(ui::main::kCanvasDiagrams);
    }

    ProgramRig rig;
    platform::qt::QtToolkit drawer;
    const std::string file = rig.utf8("vorel/x.wgph");
};

TEST_F(PictureFiles, EveryCutGivesNoPictureOrTheWholePicture) {
    const QImage sample = Sample(40, 30);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"png", Encode(sample, "png")},
        {"jpeg", Encode(sample, "jpeg")},
        {"bmp", Encode(sample, "bmp")},
        {"ico", Encode(sample, "ico")},
        {"gif", Gif(sample)},
        {"pcx", Pcx(sample)},
        {"png, interlaced",
         [&] {
             QByteArray out;
             QBuffer buffer(&out);
             buffer.open(QIODevice::WriteOnly);
             QImageWriter writer(&buffer, "png");
             writer.setOptimizedWrite(true);
             writer.setProgressiveScanWrite(true);
             EXPECT_TRUE(writer.write(sample));
             return out.toStdString();
         }()},
    };
    for (const auto& c : cases) {
        const auto whole = load(c.bytes);
        ASSERT_NE(whole, nullptr) << c.what;
        ASSERT_EQ(QSize(whole->width(), whole->height()), QSize(40, 30)) << c.what;
        const QImage expected = drawn(*whole);
        const size_t step = std::max<size_t>(1, c.bytes.size() / 160);
        int partial = 0, pictures = 0;
        for (size_t cut = 0; cut < c.bytes.size(); cut += step) {
            const auto picture = load(c.bytes.substr(0, cut));
            if (!picture) continue;
            ++pictures;
            if (drawn(*picture) != expected) ++partial;
        }
        EXPECT_EQ(partial, 0) << c.what << ": a file cut short showed part of its picture";
        RecordProperty(std::string(c.what) + " cuts with the whole picture", pictures);
    }
}

TEST_F(PictureFiles, HugeSizesInTheHeaderGiveNoPictureAndNoBigAllocation) {
    const std::string smallPng = Encode(Sample(2, 2), "png");
    std::string icoOfHugePng = le16(0) + le16(1) + le16(1);  // one entry whose image is a PNG
    icoOfHugePng += std::string("\x00\x00\x00\x00", 4) + le16(1) + le16(32) +
                    le32(static_cast<uint32_t>(PngHeader(30000, 30000).size())) + le32(22);
    icoOfHugePng += PngHeader(30000, 30000);
    std::string jpeg = Encode(Sample(8, 8), "jpeg");
    // Rewrite the frame header's height and width (SOF0: FF C0, length, precision, h, w).
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg.replace(sof + 5, 4, std::string("\x75\x30\x75\x30", 4));
    std::string bmpRle = "BM" + le32(0) + le32(0) + le32(54 + 1024);
    bmpRle += le32(40) + le32(30000) + le32(30000) + le16(1) + le16(8) + le32(1) + le32(4) + le32(0) + le32(0) +
              le32(0) + le32(0);
    bmpRle += std::string(1024, '\0') + std::string("\x00\x01", 2) + std::string("\x00\x01", 2);  // end of bitmap
    std::string gif = Gif(Sample(2, 2));
    gif.replace(6, 4, le16(30000) + le16(30000));
    const size_t descriptor = gif.find('\x2C', 13 + 768);
    gif.replace(descriptor + 5, 4, le16(30000) + le16(30000));

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"png 30000 x 30000", PngHeader(30000, 30000)},
        {"png 4097 x 1", PngHeader(4097, 1)},
        {"png 1 x 30000", PngHeader(1, 30000)},
        {"png 2^31-1 square", PngHeader(0x7FFFFFFF, 0x7FFFFFFF)},
        {"jpeg 30000 x 30000", jpeg},
        {"bmp 30000 x 30000, run-length coded", bmpRle},
        {"gif 30000 x 30000", gif},
        {"icon holding a png of 30000 x 30000", icoOfHugePng},
        {"pcx 30000 x 30000", Pcx(Sample(2, 2), 30000, 30000)},
        {"pcx 4097 x 1", Pcx(Sample(2, 1), 4097, 1)},
    };
    for (const auto& c : cases) {
        const double virtualBefore = PeakVirtualMiB(), residentBefore = PeakMiB();
        const double took = SecondsOf([&] { EXPECT_EQ(load(c.bytes), nullptr) << c.what; });
        EXPECT_LT(took, 1.0 * kSlow) << c.what;
        if (!kSanitized) {
            EXPECT_LT(PeakVirtualMiB() - virtualBefore, 160.0) << c.what;
            EXPECT_LT(PeakMiB() - residentBefore, 32.0) << c.what;
        }
    }
    ASSERT_NE(load(smallPng), nullptr);  // the same path takes an ordinary picture
}

// Pictures small on disk that would cost a decoder a long time: each is refused
// or shown within a moment, so the window never freezes on one. The figures
// are recorded; the bound only catches a freeze.
TEST_F(PictureFiles, CraftedPicturesCostAMomentAtMost) {
    const struct {
        const char* what;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"jpeg 4096 x 4096 with 1000 extra scans", JpegScanBomb(4096, 1000), false},
        {"gif 4096 x 4096 screen, 200000 frames", GifFrameBomb(4096, 200000), false},
        {"png with 1000000 private chunks", PngChunkBomb(1000000), false},
        {"png 4096 x 4096, interlaced", PngInterlacedLargest(), true},
        {"pcx 4096 x 4096 of long runs", PcxRunBomb(), true},
        // Real files of the same kinds, up to the limits, are shown.
        {"jpeg, the standard progression", JpegScanBomb(64, 0), true},
        {"jpeg with as many scans as allowed", JpegScanBomb(64, platform::qt::kMaxJpegScans - 10), true},
        {"jpeg with one scan more", JpegScanBomb(64, platform::qt::kMaxJpegScans - 9), false},
        {"gif with as many frames as allowed", GifFrameBomb(16, platform::qt::kMaxGifFrames), true},
        {"gif with one frame more", GifFrameBomb(16, platform::qt::kMaxGifFrames + 1), false},
        {"png with many chunks, within the limit", PngChunkBomb(platform::qt::kMaxPngChunks - 10), true},
        {"png with more chunks than allowed", PngChunkBomb(platform::qt::kMaxPngChunks), false},
    };
    for (const auto& c : cases) {
        platform::PictureHandle picture;
        const double took = SecondsOf([&] { picture = load(c.bytes); });
        std::printf("%-45s %9zu bytes %8.1f ms\n", c.what, c.bytes.size(), took * 1000);
        RecordProperty(std::string(c.what) + " ms", static_cast<int>(took * 1000));
        EXPECT_EQ(picture != nullptr, c.shown) << c.what;
        EXPECT_LT(took, 1.0 * kSlow) << c.what;
    }
}

TEST_F(PictureFiles, PicturesUpTo4096PixelsASideAreShown) {
    for (const QSize size : {QSize(4096, 1), QSize(1, 4096), QSize(4096, 4096)}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (const char* format : {"png", "bmp"}) {
            const auto picture = load(Encode(image, format));
            ASSERT_NE(picture, nullptr) << format << " " << size.width() << "x" << size.height();
            EXPECT_EQ(QSize(picture->width(), picture->height()), size) << format;
        }
        const auto pcx = load(Pcx(image));
        ASSERT_NE(pcx, nullptr) << "pcx " << size.width() << "x" << size.height();
    }
    for (const QSize size : {QSize(4097, 1), QSize(1, 4097)}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (const char* format : {"png", "bmp", "jpeg"})
            EXPECT_EQ(load(Encode(image, format)), nullptr) << format << " " << size.width() << "x" << size.height();
    }
}

// In the drill: a damaged picture leaves its own slot blank; the other slot,
// the item and its code are shown as usual, without a message.
TEST_F(PictureFiles, DamagedDiagramLeavesItsSlotBlank) {
    const std::string good = Encode(Sample(20, 10), "png");
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"truncated png", good.substr(0, good.size() - 20)},
        {"png announcing 30000 x 30000", PngHeader(30000, 30000)},
        {"an empty file", ""},
        {"text", "not a picture"},
    };
    for (const auto& d : damaged) {
        ProgramRig drill;
        WriteFile(drill.listUtf8("按钮10"), G("中国"));
        WriteFile(drill.utf8("vorel/中.wgph"), good);
        WriteFile(drill.utf8("vorel/国.wgph"), d.bytes);
        drill.start();
        drill.click("按钮10");
        ASSERT_EQ(drill.tk.drawn.size(), 1u) << d.what;
        EXPECT_EQ(drill.tk.drawn[0].x, 0) << d.what;
        EXPECT_EQ(drill.tk.drawn[0].width, 20) << d.what;
        EXPECT_EQ(drill.label(ui::main::kLabel2), G("中国")) << d.what;
        EXPECT_EQ(drill.label(ui::main::kLabel1), G("两字词组") + "\r\nkhlg") << d.what;
        EXPECT_TRUE(drill.messages().empty()) << d.what;
        drill.screen.type("khlg");
        EXPECT_EQ(drill.pane(0), DonePane(1)) << d.what;
    }
}

}  // namespace
}  // namespace reliability
