// SPDX-License-Identifier: GPL-3.0-or-later
// Picture loading decides the format by content (every file is named *.wgph)
// and gives no picture for anything broken, foreign or too large.
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstring>

#include "pcx_fixtures.h"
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
