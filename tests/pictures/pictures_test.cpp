// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the picture generator into temporary folders and checks what it wrote.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#ifdef QINGHE_HAVE_QTSVG
#include <QSvgRenderer>
#endif

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct GeneratorRun {
    int exitCode = -1;
    QString errors;
};

GeneratorRun RunGenerator(const QString& rootsFile, const QString& outDir) {
    QProcess process;
    process.setProgram(QStringLiteral(GEN_PICTURES));
    process.setArguments({"--roots", rootsFile, "--out", outDir});
    process.start();
    GeneratorRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::uint32_t BigEndian32(const QByteArray& data, int at) {
    auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

struct PngHeader {
    bool valid = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    QStringList chunks;
};

PngHeader ReadPngHeader(const QByteArray& data) {
    PngHeader h;
    if (data.size() < 33 || !data.startsWith("\x89PNG\r\n\x1a\n") || data.mid(12, 4) != "IHDR") return h;
    h.width = BigEndian32(data, 16);
    h.height = BigEndian32(data, 20);
    h.bitDepth = static_cast<unsigned char>(data[24]);
    h.colourType = static_cast<unsigned char>(data[25]);
    for (int at = 8; at + 8 <= data.size();) {
        h.chunks << QString::fromLatin1(data.mid(at + 4, 4));
        at += 12 + static_cast<int>(BigEndian32(data, at));
    }
    h.valid = h.chunks.endsWith("IEND");
    return h;
}

// The key marker's table: each lettered key's cell has its top-left corner here.
struct KeyCell {
    char letter;
    int x, y;
    QRgb fill;
};

std::vector<KeyCell> MarkerKeys() {
    const std::string letters = "qwertyuiopasdfghjklxcvbnm";
    const int xs[] = {23,  96,  169, 242, 315, 388, 461, 534, 607, 680, 63,  136, 209,
                      282, 355, 428, 501, 574, 647, 171, 244, 317, 390, 463, 536};
    const int ys[] = {10, 10, 10, 10, 10, 10, 10,  10,  10,  10,  83,  83, 83,
                      83, 83, 83, 83, 83, 83, 156, 156, 156, 156, 156, 156};
    auto zoneFill = [](char c) -> QRgb {
        const std::string zone1 = "gfdsa", zone2 = "hjklm", zone3 = "trewq", zone4 = "yuiop";
        if (zone1.find(c) != std::string::npos) return qRgb(0xCA, 0xCA, 0xFF);
        if (zone2.find(c) != std::string::npos) return qRgb(0xCA, 0xFF, 0xFF);
        if (zone3.find(c) != std::string::npos) return qRgb(0xFF, 0xFF, 0xD0);
        if (zone4.find(c) != std::string::npos) return qRgb(0xAC, 0xFF, 0xAC);
        return qRgb(0xFF, 0xD6, 0xAC);  // nbvcx
    };
    std::vector<KeyCell> keys;
    for (size_t i = 0; i < letters.size(); ++i) {
        keys.push_back({letters[i], xs[i], ys[i], zoneFill(letters[i])});
    }
    return keys;
}

const KeyCell kZKey{'z', 98, 156, qRgb(0xBF, 0xBF, 0xBF)};
const KeyCell kCommaKey{',', 609, 156, qRgb(0xBF, 0xBF, 0xBF)};

bool IsTeal(QRgb c) {
    // Anywhere between the two background colours #108880 and #1F8F80.
    return qRed(c) >= 0x10 && qRed(c) <= 0x1F && qGreen(c) >= 0x88 && qGreen(c) <= 0x8F && qBlue(c) == 0x80;
}

std::string Hex(QRgb c) { return QColor(c).name().toStdString(); }

class PicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        const GeneratorRun run = RunGenerator(QStringLiteral(ROOTS_FILE), dir_->path());
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static QString Out(const char* name) { return QDir(dir_->path()).filePath(name); }

    // Checks the cap of one key: edges, fill along the inner rim, background
    // all round it. A chart drawn at `scale` must show each chart pixel as a
    // scale x scale block. Fails with the first wrong pixel.
    static void ExpectKeyCell(const QImage& chart, const KeyCell& key, int scale = 1) {
        SCOPED_TRACE(std::string("key ") + key.letter);
        auto block = [&](int x, int y, auto&& check) {
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) check(chart.pixel(x * scale + dx, y * scale + dy));
            }
        };
        auto is = [](QRgb want) { return [want](QRgb got) { ASSERT_EQ(Hex(got), Hex(want)); }; };
        auto teal = [](QRgb got) { ASSERT_TRUE(IsTeal(got)) << Hex(got); };
        const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
        const QRgb grey = qRgb(0xCF, 0xCF, 0xC0);
        for (int i = 0; i < 64; ++i) {
            SCOPED_TRACE("outer edges +" + std::to_string(i));
            ASSERT_NO_FATAL_FAILURE(block(key.x, key.y + i, is(white)));
            ASSERT_NO_FATAL_FAILURE(block(key.x + i, key.y, is(white)));
        }
        for (int i = 1; i < 64; ++i) {
            SCOPED_TRACE("inner edges +" + std::to_string(i));
            ASSERT_NO_FATAL_FAILURE(block(key.x + 1, key.y + i, is(grey)));
            ASSERT_NO_FATAL_FAILURE(block(key.x + i, key.y + 1, is(grey)));
        }
        // The last column and row of the cell carry no ink: the fill reaches the
        // border. At 2x the smoother edge of a label's descender may tint it faintly.
        const int tolerance = scale > 1 ? 8 : 0;
        auto fill = [&](QRgb got) {
            ASSERT_LE(std::abs(qRed(got) - qRed(key.fill)) + std::abs(qGreen(got) - qGreen(key.fill)) +
                          std::abs(qBlue(got) - qBlue(key.fill)),
                      tolerance)
                << Hex(got) << " for " << Hex(key.fill);
        };
        for (int i = 2; i < 64; ++i) {
            SCOPED_TRACE("right column and bottom row +" + std::to_string(i));
            ASSERT_NO_FATAL_FAILURE(block(key.x + 63, key.y + i, fill));
            ASSERT_NO_FATAL_FAILURE(block(key.x + i, key.y + 63, fill));
        }
        for (int i = -1; i <= 64; ++i) {
            SCOPED_TRACE("around the cell +" + std::to_string(i));
            ASSERT_NO_FATAL_FAILURE(block(key.x - 1, key.y + i, teal));
            ASSERT_NO_FATAL_FAILURE(block(key.x + 64, key.y + i, teal));
            ASSERT_NO_FATAL_FAILURE(block(key.x + i, key.y - 1, teal));
            ASSERT_NO_FATAL_FAILURE(block(key.x + i, key.y + 64, teal));
        }
    }

    static int CountPixels(const QImage& image, const QRect& area, bool (*match)(QRgb)) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) n += match(image.pixel(x, y)) ? 1 : 0;
        }
        return n;
    }

    static std::unique_ptr<QTemporaryDir> dir_;
};

std::unique_ptr<QTemporaryDir> PicturesTest::dir_;

TEST_F(PicturesTest, FilesHaveTheContractSizesAndFormats) {
    struct Expected {
        const char* file;
        std::uint32_t width, height;
        int colourType;  // 2 RGB, 6 RGBA
    };
    for (const Expected& e : {Expected{"keyboard_chart.png", 770, 230, 2},
                              Expected{"keyboard_chart@2x.png", 1540, 460, 2},
                              Expected{"icon64.png", 64, 64, 6},
                              Expected{"icon48.png", 48, 48, 6},
                              Expected{"icon128.png", 128, 128, 6},
                              Expected{"icon96.png", 96, 96, 6}}) {
        SCOPED_TRACE(e.file);
        const PngHeader h = ReadPngHeader(ReadAll(Out(e.file)));
        ASSERT_TRUE(h.valid);
        EXPECT_EQ(h.width, e.width);
        EXPECT_EQ(h.height, e.height);
        EXPECT_EQ(h.bitDepth, 8);
        EXPECT_EQ(h.colourType, e.colourType);
        EXPECT_FALSE(h.chunks.contains("tIME"));  // a time stamp would break reproducible builds
    }

    const QByteArray svg = ReadAll(Out("icon.svg"));
    EXPECT_TRUE(svg.startsWith("<?xml")) << svg.left(40).toStdString();
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 64 64\""));
    EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
}

// The program embeds the uncompressed copies; they must be the charts to the pixel.
TEST_F(PicturesTest, UncompressedChartHasThePngsPixels) {
    for (const char* name : {"keyboard_chart", "keyboard_chart@2x"}) {
        SCOPED_TRACE(name);
        const QImage png(Out(name) + ".png");
        const QImage ppm(Out(name) + ".ppm");
        ASSERT_FALSE(png.isNull());
        ASSERT_FALSE(ppm.isNull());
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), ppm.convertToFormat(QImage::Format_RGB32));
    }
}

// The 2x chart is the same design: every key where the marker frames it on the
// 1x chart, at twice the coordinates, its edges two pixels wide.
TEST_F(PicturesTest, LetterKeysSitExactlyWhereTheMarkerFramesThem) {
    const QImage chart(Out("keyboard_chart.png"));
    ASSERT_EQ(chart.size(), QSize(770, 230));
    for (const KeyCell& key : MarkerKeys()) ASSERT_NO_FATAL_FAILURE(ExpectKeyCell(chart, key));
    const QImage chart2x(Out("keyboard_chart@2x.png"));
    ASSERT_EQ(chart2x.size(), QSize(1540, 460));
    for (const KeyCell& key : MarkerKeys()) ASSERT_NO_FATAL_FAILURE(ExpectKeyCell(chart2x, key, 2));
    for (const KeyCell& key : {kZKey, kCommaKey}) ASSERT_NO_FATAL_FAILURE(ExpectKeyCell(chart2x, key, 2));
}

// At 2x the roots are drawn at the higher resolution, not scaled up: halving
// the 2x chart gives nearly the 1x chart, and the 2x chart has more distinct
// ink edges than the 1x chart blown up would have.
TEST_F(PicturesTest, DoubleSizeChartIsTheSameDrawingAtTwiceTheResolution) {
    const QImage chart = QImage(Out("keyboard_chart.png")).convertToFormat(QImage::Format_RGB32);
    const QImage chart2x = QImage(Out("keyboard_chart@2x.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(chart.isNull());
    ASSERT_FALSE(chart2x.isNull());
    const QImage halved = chart2x.scaled(chart.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const QRgb a = chart.pixel(x, y), b = halved.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(difference / (chart.width() * chart.height() * 3), 12.0);

    // The Q key's roots: the 2x drawing differs from a pixel-doubled 1x one.
    const QImage doubled = chart.scaled(chart2x.size());
    int differing = 0;
    for (int y = 2 * 12; y < 2 * 62; ++y) {
        for (int x = 2 * 25; x < 2 * 85; ++x) differing += chart2x.pixel(x, y) != doubled.pixel(x, y) ? 1 : 0;
    }
    EXPECT_GT(differing, 500);
}

TEST_F(PicturesTest, LetterKeysCarryNavyRootsAndDarkRedLabels) {
    const QImage chart(Out("keyboard_chart.png"));
    auto navy = [](QRgb c) { return qBlue(c) >= 0x70 && qRed(c) < 0x60 && qGreen(c) < 0x60; };
    auto darkRed = [](QRgb c) { return qRed(c) >= 0x70 && qRed(c) - qGreen(c) > 0x50 && qBlue(c) < 0x60; };
    for (const KeyCell& key : MarkerKeys()) {
        SCOPED_TRACE(std::string("key ") + key.letter);
        // Key-name root in the top-left quarter, more roots to its right.
        EXPECT_GT(CountPixels(chart, QRect(key.x + 2, key.y + 2, 28, 28), navy), 25);
        EXPECT_GT(CountPixels(chart, QRect(key.x + 31, key.y + 2, 31, 50), navy), 5);
        // Number at the bottom left, letter at the bottom right.
        EXPECT_GT(CountPixels(chart, QRect(key.x + 2, key.y + 52, 20, 11), darkRed), 8);
        EXPECT_GT(CountPixels(chart, QRect(key.x + 44, key.y + 52, 19, 11), darkRed), 4);
    }
}

TEST_F(PicturesTest, ZAndCommaKeysArePlainGreyWithGreyMarks) {
    const QImage chart(Out("keyboard_chart.png"));
    ExpectKeyCell(chart, kZKey);
    ExpectKeyCell(chart, kCommaKey);
    auto darkGrey = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 0x90; };
    auto anyColour = [](QRgb c) { return !(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)); };
    // A large Z across the middle; "<" in the upper half and "," in the lower.
    EXPECT_GT(CountPixels(chart, QRect(kZKey.x + 12, kZKey.y + 12, 40, 40), darkGrey), 200);
    EXPECT_GT(CountPixels(chart, QRect(kCommaKey.x + 16, kCommaKey.y + 6, 32, 26), darkGrey), 20);
    EXPECT_GT(CountPixels(chart, QRect(kCommaKey.x + 16, kCommaKey.y + 36, 32, 24), darkGrey), 5);
    for (const KeyCell& key : {kZKey, kCommaKey}) {
        EXPECT_EQ(CountPixels(chart, QRect(key.x + 2, key.y + 2, 62, 62), anyColour), 0);
    }
}

TEST_F(PicturesTest, IconShowsTheDesignAtEverySize) {
    for (const char* file : {"icon64.png", "icon48.png", "icon128.png", "icon96.png"}) {
        SCOPED_TRACE(file);
        const QImage icon = QImage(Out(file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(icon.isNull());
        const double s = icon.width() / 64.0;
        auto at = [&](double x, double y) { return icon.pixel(int(x * s), int(y * s)); };
        // Opaque grey tile, darker at the left than at the right.
        const QRgb left = at(3, 38), right = at(58, 38);
        EXPECT_EQ(qAlpha(left), 255);
        EXPECT_EQ(qAlpha(right), 255);
        EXPECT_EQ(qRed(left), qBlue(left));
        EXPECT_LT(qRed(left) + 30, qRed(right));
        EXPECT_GT(qRed(left), 0x90);
        // Black corner triangle at the bottom right; the tile above it stays light.
        EXPECT_EQ(Hex(at(61, 61)), "#000000");
        EXPECT_GT(qRed(at(61, 38)), 0xC0);
        // Black strokes of the character: top bar, the vertical under it, bottom bar.
        EXPECT_EQ(Hex(at(30, 13.5)), "#000000");
        EXPECT_EQ(Hex(at(28, 22)), "#000000");
        EXPECT_EQ(Hex(at(30, 51)), "#000000");
        // Transparent outside the tile.
        EXPECT_EQ(qAlpha(at(0, 0)), 0);
    }
}

#ifdef QINGHE_HAVE_QTSVG
TEST_F(PicturesTest, SvgIconDrawsLikeThePngIcon) {
    QSvgRenderer svg(Out("icon.svg"));
    ASSERT_TRUE(svg.isValid());
    QImage drawn(64, 64, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    svg.render(&p);
    p.end();
    const QImage png = QImage(Out("icon64.png")).convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb a = drawn.pixel(x, y), b = png.pixel(x, y);
            const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qAlpha(a) - qAlpha(b));
            differing += d > 48 ? 1 : 0;
        }
    }
    EXPECT_LT(differing, 40) << "of 4096 pixels";
}
#endif

TEST_F(PicturesTest, TwoRunsWriteIdenticalBytes) {
    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    const GeneratorRun run = RunGenerator(QStringLiteral(ROOTS_FILE), again.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const char* file : {"keyboard_chart.png",
                             "keyboard_chart.ppm",
                             "keyboard_chart@2x.png",
                             "icon64.png",
                             "icon48.png",
                             "icon128.png",
                             "icon96.png",
                             "icon.svg"}) {
        const QByteArray first = ReadAll(Out(file));
        EXPECT_FALSE(first.isEmpty()) << file;
        EXPECT_TRUE(first == ReadAll(QDir(again.path()).filePath(file))) << file;
    }
}

TEST(PicturesGenerator, RefusesBrokenRootsFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every key a..y with one root, then the faulty lines.
    QByteArray valid;
    for (char c = 'a'; c <= 'y'; ++c) valid += QByteArray(1, c) + "\t\xE5\x8F\xA3\t-\n";  // 口
    QByteArray crowded = valid;
    for (int i = 0; i < 30; ++i) crowded += "q\t\xE5\x8F\xA3\t-\n";
    struct Case {
        const char* name;
        QByteArray content;  // empty: no file at all
        const char* message;
    };
    const Case cases[] = {
        {"missing", QByteArray(), "cannot read"},
        {"bad_stroke", valid + "f\t-\tM20,10 X80,10\n", "unknown stroke command"},
        {"point_outside_box", valid + "f\t-\tM20,10 L180,10\n", "bad stroke point"},
        {"glyph_and_shape", valid + "f\t\xE5\x8F\xA3\tM20,10 L80,10\n", "not both"},
        {"unknown_key", valid + "z\t\xE5\x8F\xA3\t-\n", "key must be"},
        {"key_without_roots", valid.mid(0, valid.lastIndexOf("y\t")), "no roots for key y"},
        {"too_many_roots", crowded, "more roots than fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString roots = QDir(dir.path()).filePath(QString::fromLatin1(c.name) + ".tsv");
        if (!c.content.isEmpty()) {
            QFile file(roots);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        const QString out = QDir(dir.path()).filePath(QString::fromLatin1(c.name) + "_out");
        const GeneratorRun run = RunGenerator(roots, out);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.message))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(out).filePath("keyboard_chart.png")));
    }
}

}  // namespace
