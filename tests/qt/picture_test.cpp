// SPDX-License-Identifier: GPL-3.0-or-later
// Picture loading decides the format by content (every file is named *.wgph)
// and gives no picture for anything broken, foreign or too large.
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "pcx_fixtures.h"
#include "platform/qt/picture_loader.h"
#include "support.h"

namespace qttest {
namespace {

class PictureTest : public ::testing::Test {
protected:
    std::string write(const std::string& bytes, const char* name = "图解.wgph") {
        const QString file = dir.filePath(Q(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return gbk::FromUtf8(file.toStdString());  // the program's paths are GBK
    }
    static std::string encode(const QImage& image, const char* format) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        EXPECT_TRUE(writer.write(image)) << format;
        return out.toStdString();
    }

    QTemporaryDir dir;
    platform::qt::QtToolkit tk;
};

std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(uint32_t v) { return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16)); }

// A 1 x 1 GIF whose only pixel has palette entry 0: red.
std::string gif(const char* version) {
    std::string g = std::string("GIF") + version;
    g += le16(1) + le16(1) + std::string("\x80\x00\x00", 3);  // global colour table of 2 entries
    g += std::string(
        "\xFF\x00\x00"
        "\x00\x00\xFF",
        6);  // red, blue
    g += std::string("\x2C", 1) + le16(0) + le16(0) + le16(1) + le16(1) + std::string("\x00", 1);
    g += std::string("\x02\x02\x44\x01\x00", 5);  // LZW: clear, 0, end
    g += ";";
    return g;
}

// A 2 x 2 cursor (ICO layout, type 2) with a 32-bit image: all pixels green.
std::string cursor() {
    std::string c = le16(0) + le16(2) + le16(1);
    const uint32_t dibSize = 40 + 16 + 8;
    c += std::string("\x02\x02\x00\x00", 4) + le16(1) + le16(1) + le32(dibSize) + le32(22);  // hot spot (1, 1)
    c += le32(40) + le32(2) + le32(4) + le16(1) + le16(32) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    for (int i = 0; i < 4; ++i) c += std::string("\x00\xFF\x00\xFF", 4);  // BGRA
    c += std::string(8, '\0');                                            // AND mask, rows of 32 bits
    return c;
}

uint32_t crc32(const std::string& s) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : s) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG that claims 30000 x 30000 pixels; only its header is real.
std::string hugePng() {
    const std::string ihdr = "IHDR" + be32(30000) + be32(30000) + std::string("\x08\x06\x00\x00\x00", 5);
    std::string p = "\x89PNG\r\n\x1a\n";
    p += be32(13) + ihdr + be32(crc32(ihdr));
    const std::string idat = "IDAT" + std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    p += be32(8) + idat + be32(crc32(idat));
    return p;
}

TEST_F(PictureTest, EveryFormatLoadsByContent) {
    QImage sample(4, 3, QImage::Format_RGB32);
    sample.fill(QColor(0, 0, 255));
    const QColor blue(0, 0, 255);
    const struct {
        const char* what;
        std::string bytes;
        QSize size;
        QColor colour;  // of pixel (0, 0)
    } cases[] = {
        {"png", encode(sample, "png"), {4, 3}, blue},
        {"jpeg", encode(sample, "jpeg"), {4, 3}, QColor()},  // lossy: colour not compared
        {"bmp", encode(sample, "bmp"), {4, 3}, blue},
        {"ico", encode(sample, "ico"), {4, 3}, blue},
        {"gif87a", gif("87a"), {1, 1}, QColor(255, 0, 0)},
        {"gif89a", gif("89a"), {1, 1}, QColor(255, 0, 0)},
        {"cur", cursor(), {2, 2}, QColor(0, 255, 0)},
        {"pcx", pcx({8, 3, 2, 1, 2}, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}), {2, 1}, QColor(0x10, 0x30, 0x50)},
    };
    for (const auto& c : cases) {
        const auto pic = tk.loadPicture(write(c.bytes));
        ASSERT_NE(pic, nullptr) << c.what;
        EXPECT_EQ(QSize(pic->width(), pic->height()), c.size) << c.what;
        if (!c.colour.isValid()) continue;
        // Draw it to read a pixel back through the toolkit's own path.
        platform::qt::QtToolkit drawer;
        drawer.loadWindow(WindowId::Lookup, false);
        const Ctl canvas = ui::lookup::kCanvas2;
        drawer.drawPicture(canvas, *pic, 0, 0);
        EXPECT_EQ(drawer.canvasImage(canvas).pixelColor(0, 0), c.colour) << c.what;
    }
}

std::string pngChunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

// An 8-bit palette PNG of w x h whose row y uses filter y % 5, with the extra
// chunks given before the pixel data. Pixel (x, y) is index (x * 3 + y * 5) % colours.
// alterStream, if given, changes the zlib stream before it is cut into chunks.
std::string palettePng(int w, int h, int colours, const std::string& extra, int indexBoost = 0,
                       const std::function<void(std::string&)>& alterStream = {}) {
    std::string plte;
    for (int i = 0; i < colours; ++i) plte += {char(i * 40), char(255 - i * 30), char(i * i)};
    std::string raw, prior(size_t(w), '\0');
    for (int y = 0; y < h; ++y) {
        std::string line(size_t(w), '\0');
        for (int x = 0; x < w; ++x)
            line[size_t(x)] = char((x * 3 + y * 5) % colours + (x == 0 && y == h - 1 ? indexBoost : 0));
        const int filter = y % 5;
        raw += char(filter);
        for (int x = 0; x < w; ++x) {
            const int a = x ? (unsigned char)line[size_t(x - 1)] : 0, u = (unsigned char)prior[size_t(x)],
                      c = x ? (unsigned char)prior[size_t(x - 1)] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = u;
            if (filter == 3) predicted = (a + u) / 2;
            if (filter == 4) {
                const int p = a + u - c, pa = std::abs(p - a), pb = std::abs(p - u), pc = std::abs(p - c);
                predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? u : c);
            }
            raw += char((unsigned char)line[size_t(x)] - predicted);
        }
        prior = line;
    }
    const QByteArray z = qCompress(QByteArray(raw.data(), qsizetype(raw.size())), 9).mid(4);
    std::string zs(z.constData(), size_t(z.size()));
    if (alterStream) alterStream(zs);
    std::string p = "\x89PNG\r\n\x1a\n";
    p += pngChunk("IHDR", be32(uint32_t(w)) + be32(uint32_t(h)) + std::string("\x08\x03\x00\x00\x00", 5));
    p += pngChunk("PLTE", plte) + extra;
    // the pixel data in two chunks, as writers that flush part-way give it
    p += pngChunk("IDAT", zs.substr(0, zs.size() / 2)) + pngChunk("IDAT", zs.substr(zs.size() / 2));
    return p + pngChunk("IEND", "");
}

// The diagrams are palette PNGs: whatever path reads them, the image is the one
// Qt's own reader gives, colours, transparency, resolution and every pixel.
TEST_F(PictureTest, PalettePngsLoadExactlyAsQtReadsThem) {
    const std::string phys = pngChunk("pHYs", be32(2835) + be32(3780) + std::string("\x01", 1));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"every filter", palettePng(7, 10, 6, "")},
        {"one column", palettePng(1, 5, 3, "")},
        {"transparency and resolution", palettePng(13, 11, 9, pngChunk("tRNS", std::string("\x00\x80\x10", 3)) + phys)},
        {"a full palette", palettePng(110, 112, 256, "")},
        {"gamma, read by Qt alone", palettePng(5, 5, 4, pngChunk("gAMA", be32(45455)))},
        {"an index without a colour", palettePng(6, 6, 4, "", 10)},
    };
    for (const auto& c : cases) {
        QByteArray bytes(c.bytes.data(), qsizetype(c.bytes.size()));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        const QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull()) << c.what << ": " << reader.errorString().toStdString();
        const auto pic = tk.loadPicture(write(c.bytes));
        ASSERT_NE(pic, nullptr) << c.what;
        const QImage* got = platform::qt::ImageOf(*pic);
        ASSERT_NE(got, nullptr) << c.what;
        EXPECT_EQ(got->format(), expected.format()) << c.what;
        EXPECT_EQ(got->colorTable(), expected.colorTable()) << c.what;
        EXPECT_EQ(got->dotsPerMeterX(), expected.dotsPerMeterX()) << c.what;
        EXPECT_EQ(got->dotsPerMeterY(), expected.dotsPerMeterY()) << c.what;
        EXPECT_TRUE(*got == expected) << c.what;
    }
    std::string badCrc = palettePng(7, 10, 6, "");
    badCrc[badCrc.size() - 20] ^= 0x01;  // inside the last pixel chunk
    EXPECT_EQ(tk.loadPicture(write(badCrc)), nullptr) << "a damaged pixel chunk";
}

// A pixel stream that is damaged behind valid chunk checksums. Its own checksum
// is not checked (the chunks' cover every byte), so a wrong one still gives the
// pixels; a stream that ends early or holds more than the rows is read as Qt's
// reader reads it.
TEST_F(PictureTest, DamagedPixelStreamsGiveSoundImagesOrNone) {
    const QImage intended = platform::qt::ImageOf(*tk.loadPicture(write(palettePng(9, 8, 5, ""))))->copy();
    const auto wrongChecksum = tk.loadPicture(write(palettePng(9, 8, 5, "", 0, [](std::string& z) { z.back() ^= 1; })));
    ASSERT_NE(wrongChecksum, nullptr);
    EXPECT_TRUE(*platform::qt::ImageOf(*wrongChecksum) == intended);

    const struct {
        const char* what;
        std::function<void(std::string&)> alter;
    } cases[] = {
        {"cut before its end", [](std::string& z) { z.resize(z.size() / 2); }},
        {"its checksum missing", [](std::string& z) { z.resize(z.size() - 4); }},
        {"bytes after its end", [](std::string& z) { z += "junk"; }},
        {"more than the rows",
         [](std::string& z) {
             const QByteArray more = qCompress(QByteArray(9 * 10 * 2, '\0'), 9).mid(4);
             z.assign(more.constData(), size_t(more.size()));
         }},
    };
    for (const auto& c : cases) {
        const std::string bytes = palettePng(9, 8, 5, "", 0, c.alter);
        QByteArray data(bytes.data(), qsizetype(bytes.size()));
        QBuffer buffer(&data);
        const QImage expected = QImageReader(&buffer, "png").read();
        const auto pic = tk.loadPicture(write(bytes));
        EXPECT_EQ(pic == nullptr, expected.isNull()) << c.what;
        if (pic && !expected.isNull()) {
            const QImage* got = platform::qt::ImageOf(*pic);
            EXPECT_TRUE(got->convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32))
                << c.what;
        }
    }
}

TEST_F(PictureTest, BrokenForeignAndOversizedFilesGiveNoPicture) {
    QImage sample(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) sample.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xFF));
    const std::string png = encode(sample, "png");
    const std::string jpeg = encode(sample, "jpeg");
    const std::string bmp = encode(sample, "bmp");
    const std::string ico = encode(sample, "ico");
    std::string garbage(5000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"garbage", garbage},
        {"png cut in half", png.substr(0, png.size() / 2)},
        {"png header only", png.substr(0, 40)},
        {"jpeg header only", jpeg.substr(0, 200)},
        {"gif cut inside its pixel data", gif("89a").substr(0, gif("89a").size() - 3)},
        {"pcx cut", pcx({8, 3, 2, 1, 2}, {0x10, 0x20, 0x30, 0x40, 0x50})},
        {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"},
        {"ppm", std::string("P6 1 1 255\n\xFF\x00\x00", 14)},
        {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"bmp cut in half", bmp.substr(0, bmp.size() / 2)},
        {"ico cut in half", ico.substr(0, ico.size() / 2)},
        {"cur cut", cursor().substr(0, 70)},
        {"png of 30000 x 30000", hugePng()},
        {"pcx of 5000 x 5000", pcx({8, 1, 5000, 5000, 5000}, {})},
    };
    for (const auto& c : cases) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(tk.loadPicture(write(c.bytes)), nullptr) << c.what;
        EXPECT_LT(clock.elapsed(), 1000) << c.what;
    }
}

TEST_F(PictureTest, PathsThatNameNoFileGiveNoPicture) {
    EXPECT_EQ(tk.loadPicture(""), nullptr);
    EXPECT_EQ(tk.loadPicture(gbk::FromUtf8(dir.filePath("缺.wgph").toStdString())), nullptr);
    EXPECT_EQ(tk.loadPicture("/tmp/\xFF\xFF.wgph"), nullptr);                     // not GBK: no such name on disk
    EXPECT_EQ(tk.loadPicture(gbk::FromUtf8(dir.path().toStdString())), nullptr);  // a folder
}

}  // namespace
}  // namespace qttest
