// SPDX-License-Identifier: GPL-3.0-or-later
// Canvases keep a backing image: clear, pictures, lines and text, and what
// survives hiding.
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QResource>
#include <QTemporaryDir>

#include "platform/qt/picture_loader.h"
#include "platform/qt/toolkit_impl.h"
#include "support.h"

namespace qttest {
namespace {

using ui::main::kCanvasDiagrams;
using ui::main::kCanvasKeyboard;

const QColor kRed(0xFF, 0, 0);

class CanvasTest : public MainWindowTest {
protected:
    QColor at(const Ctl& canvas, int x, int y) { return tk.canvasImage(canvas).pixelColor(x, y); }

    platform::PictureHandle picture(const QImage& image) {
        const QString file = dir.filePath("p.wgph");
        EXPECT_TRUE(image.save(file, "PNG"));
        return tk.loadPicture(gbk::FromUtf8(file.toStdString()));
    }

    QTemporaryDir dir;
};

TEST_F(CanvasTest, KeyboardCanvasStartsWithTheBareChart) {
    const QImage img = tk.canvasImage(kCanvasKeyboard);
    ASSERT_EQ(img.size(), QSize(768, 232));
    const QColor face = QApplication::palette().color(QPalette::Button);
    // The chart is 230 high: the two bottom rows always show the face colour.
    EXPECT_EQ(img.pixelColor(100, 231), face);
    const QImage chart(":/qinghe/keyboard_chart.ppm");
    if (chart.isNull()) {
        EXPECT_EQ(img.pixelColor(100, 100), face);  // built without the generated pictures
    } else {
        EXPECT_EQ(img.pixelColor(100, 100), chart.pixelColor(100, 100));
        EXPECT_EQ(img.pixelColor(767, 0), chart.pixelColor(767, 0));
    }
}

TEST_F(CanvasTest, LinesUseTheCanvasPen) {
    tk.drawLine(kCanvasKeyboard, 20, 40, 60, 40);  // 3 px, red
    for (int y : {39, 40, 41}) EXPECT_EQ(at(kCanvasKeyboard, 40, y), kRed) << y;
    EXPECT_NE(at(kCanvasKeyboard, 40, 43), kRed);
    EXPECT_NE(at(kCanvasKeyboard, 40, 37), kRed);

    tk.drawLine(kCanvasDiagrams, 10, 10, 10, 30);  // 1 px, black
    EXPECT_EQ(at(kCanvasDiagrams, 10, 20), QColor(Qt::black));
    EXPECT_EQ(at(kCanvasDiagrams, 11, 20), QColor(Qt::white));
}

TEST_F(CanvasTest, PicturesDrawAtNaturalSizeAndClearWipesThem) {
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(kRed);
    const auto pic = picture(red);
    ASSERT_NE(pic, nullptr);
    tk.drawPicture(kCanvasDiagrams, *pic, 5, 7);
    EXPECT_EQ(at(kCanvasDiagrams, 5, 7), kRed);
    EXPECT_EQ(at(kCanvasDiagrams, 7, 8), kRed);
    EXPECT_EQ(at(kCanvasDiagrams, 8, 7), QColor(Qt::white));
    EXPECT_EQ(at(kCanvasDiagrams, 5, 9), QColor(Qt::white));
    EXPECT_EQ(at(kCanvasDiagrams, 4, 7), QColor(Qt::white));
    tk.clearCanvas(kCanvasDiagrams);
    EXPECT_EQ(at(kCanvasDiagrams, 5, 7), QColor(Qt::white));
}

// Palette pictures are copied without the painter; each must still give the
// painter's pixels: clear entries leave the canvas, half-clear ones blend, and
// a picture reaching past the canvas's edges is cut there.
TEST_F(CanvasTest, PalettePicturesGiveThePaintersPixels) {
    struct Case {
        const char* what;
        QList<QRgb> table;
        QPoint at;
    };
    const QList<QRgb> opaque{qRgb(200, 10, 10), qRgb(10, 150, 10), qRgb(0, 0, 0)};
    const QList<QRgb> withClear{qRgba(0, 0, 0, 0), qRgb(10, 10, 200), qRgb(90, 90, 0)};
    const QList<QRgb> halfClear{qRgba(200, 0, 0, 128), qRgb(10, 10, 200), qRgba(0, 0, 0, 0)};
    const Case cases[] = {
        {"opaque", opaque, {4, 6}},
        {"with a clear colour", withClear, {30, 20}},
        {"half clear, drawn by the painter", halfClear, {12, 3}},
        {"past the top left corner", withClear, {-7, -150}},
        {"past the bottom right corner", opaque, {600, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taller than the painter's per-thread share, with every index used.
        QImage source(37, 230, QImage::Format_Indexed8);
        source.setColorTable(c.table);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, (x / 3 + y / 5) % c.table.size());
        const auto pic = picture(source);
        ASSERT_NE(pic, nullptr);
        const QImage* loaded = platform::qt::ImageOf(*pic);
        ASSERT_NE(loaded, nullptr);

        tk.drawLine(kCanvasDiagrams, 0, 0, 200, 200);  // something under the picture
        QImage expected = tk.canvasImage(kCanvasDiagrams);
        QPainter(&expected).drawImage(c.at, *loaded);
        tk.drawPicture(kCanvasDiagrams, *pic, c.at.x(), c.at.y());
        EXPECT_EQ(tk.canvasImage(kCanvasDiagrams), expected);
        tk.clearCanvas(kCanvasDiagrams);
    }
}

TEST_F(CanvasTest, WriteTextMovesDownByLineHeightPlusTwo) {
    QFont song(Q("宋体"));
    song.setPixelSize(96);
    song.setBold(true);
    const int line = QFontMetrics(song).height();

    EXPECT_EQ(tk.writingPosition(kCanvasDiagrams), QPoint(0, 0));
    tk.writeText(kCanvasDiagrams, gbk::G("一"));
    EXPECT_EQ(tk.writingPosition(kCanvasDiagrams), QPoint(0, line + 2));
    // Black ink somewhere in the first line, nothing below it, white kept behind (transparent).
    const QImage img = tk.canvasImage(kCanvasDiagrams);
    int inkTop = -1, inkBottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 120; ++x)
            if (img.pixelColor(x, y) == QColor(Qt::black)) {
                if (inkTop < 0) inkTop = y;
                inkBottom = y;
            }
    ASSERT_GE(inkTop, 0);
    EXPECT_LT(inkBottom, line);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));

    tk.clearCanvas(kCanvasDiagrams);
    EXPECT_EQ(tk.writingPosition(kCanvasDiagrams), QPoint(0, 0));
}

// Clearing puts back only what was drawn on since the last clear: each kind
// of drawing, at the edges and partly outside, must be wiped all the same, and
// the widget on screen must show the same pixels as the backing image.
TEST_F(CanvasTest, ClearRestoresEveryPixelAfterAnyDrawing) {
    QImage red(50, 40, QImage::Format_RGB32);
    red.fill(kRed);
    const auto pic = picture(red);
    ASSERT_NE(pic, nullptr);
    for (const Ctl* canvas : {&kCanvasKeyboard, &kCanvasDiagrams}) {
        const QImage pristine = tk.canvasImage(*canvas);
        const int wd = pristine.width(), ht = pristine.height();
        const std::pair<const char*, std::function<void()>> drawings[] = {
            {"picture over the top left", [&] { tk.drawPicture(*canvas, *pic, -20, -10); }},
            {"picture over the bottom right", [&] { tk.drawPicture(*canvas, *pic, wd - 10, ht - 5); }},
            {"horizontal line", [&] { tk.drawLine(*canvas, 23, 10, 86, 10); }},
            {"vertical line", [&] { tk.drawLine(*canvas, 86, 10, 86, 73); }},
            {"line drawn backwards", [&] { tk.drawLine(*canvas, 200, 60, 120, 20); }},
            {"short line on the right edge", [&] { tk.drawLine(*canvas, wd - 1, 3, wd - 1, 8); }},
            {"two lines of text",
             [&] {
                 tk.writeText(*canvas, gbk::G("请输入要查码的中文!"));
                 tk.writeText(*canvas, gbk::G("W_jgy"));
             }},
        };
        for (const auto& [what, draw] : drawings) {
            draw();
            ASSERT_NE(tk.canvasImage(*canvas), pristine) << what;
            tk.clearCanvas(*canvas);
            EXPECT_EQ(tk.canvasImage(*canvas), pristine) << std::string(canvas->name) << ": " << what;
        }
        tk.clearCanvas(*canvas);  // nothing drawn: nothing changes
        EXPECT_EQ(tk.canvasImage(*canvas), pristine) << std::string(canvas->name);

        tk.drawLine(*canvas, 23, 10, 86, 10);
        tk.clearCanvas(*canvas);
        tk.drawLine(*canvas, 96, 83, 159, 83);
        EXPECT_EQ(tk.widget(*canvas)->grab().toImage().convertToFormat(QImage::Format_RGB32),
                  tk.canvasImage(*canvas).convertToFormat(QImage::Format_RGB32))
            << std::string(canvas->name);
    }
}

// Lines are drawn again from what the painter made of them the first time;
// the pixels must be the painter's own, for every direction and at the edges.
TEST_F(CanvasTest, RepeatedLinesGiveThePaintersPixels) {
    const QImage pristine = tk.canvasImage(kCanvasKeyboard);
    const QPen pen(kRed, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);  // 画板1's pen
    const QLine lines[] = {
        {23, 10, 86, 10},
        {23, 10, 23, 73},
        {86, 73, 23, 73},
        {100, 100, 160, 130},
        {-5, 2, 30, 2},
        {767, 0, 767, 231},
        {5, 5, 5, 5},
        {700, 200, 800, 260},
        {-100000, 50, 100000, 50},  // far longer than any canvas: painted directly
    };
    for (const QLine& line : lines) {
        QImage expected = pristine.copy();
        {
            QPainter p(&expected);
            p.setPen(pen);
            p.drawLine(line);
        }
        for (int round = 0; round < 2; ++round) {
            tk.drawLine(kCanvasKeyboard, line.x1(), line.y1(), line.x2(), line.y2());
            EXPECT_EQ(tk.canvasImage(kCanvasKeyboard), expected)
                << line.x1() << "," << line.y1() << " to " << line.x2() << "," << line.y2() << " round " << round;
            tk.clearCanvas(kCanvasKeyboard);
        }
    }
}

TEST_F(CanvasTest, HiddenCanvasKeepsItsDrawing) {
    tk.setVisible(kCanvasKeyboard, false);
    tk.drawLine(kCanvasKeyboard, 100, 50, 200, 50);
    tk.setVisible(kCanvasKeyboard, true);
    const QImage shown = w("画板1")->grab().toImage();  // a full repaint from the backing image
    EXPECT_EQ(shown.pixelColor(150, 50), kRed);
}

TEST_F(CanvasTest, CanvasIsFoundByItsAccessibleName) {
    EXPECT_EQ(w("画板2")->accessibleName(), Q("画板2"));
    EXPECT_EQ(w("画板2")->geometry(), QRect(177, 11, 440, 112));
}

// ctest runs these once more at QT_SCALE_FACTOR 2 and 1.5. At 1x the screen shows
// the canvas image itself; above it the chart comes from its 2x copy and lines
// are stroked at the screen's resolution, while the image the program reads
// stays at 1x. The 2x pictures file lies beside the program, not beside the
// tests: it is registered from the build's program folder.
class ScreenResolutionTest : public CanvasTest {
protected:
    void SetUp() override {
        registered = platform::qt::Register2xPictures(QStringLiteral(QINGHE_TEST_APP_DIR));
        CanvasTest::SetUp();
    }
    void TearDown() override { QResource::unregisterResource(QStringLiteral(QINGHE_TEST_APP_DIR "/qinghe@2x.rcc")); }
    bool registered = false;
};

TEST_F(ScreenResolutionTest, KeyboardChartIsShownAtTheScreensResolution) {
    QWidget* canvas = w("画板1");
    const qreal ratio = canvas->devicePixelRatioF();
    auto shown = [&] { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage pristine = shown();
    ASSERT_EQ(pristine.size(), (QSizeF(768, 232) * ratio).toSize());
    ASSERT_EQ(tk.canvasImage(kCanvasKeyboard).size(), QSize(768, 232));
    EXPECT_EQ(registered, QFile::exists(QStringLiteral(":/qinghe/keyboard_chart.ppm")));
    const QImage chart2x = QImage(":/qinghe/keyboard_chart@2x.ppm").convertToFormat(QImage::Format_RGB32);
    if (ratio == 1 || chart2x.isNull()) {
        EXPECT_EQ(pristine, tk.canvasImage(kCanvasKeyboard).convertToFormat(QImage::Format_RGB32));
        return;
    }
    if (ratio == 2) {
        EXPECT_EQ(pristine.copy(0, 0, 1536, 460), chart2x.copy(0, 0, 1536, 460));
    } else {
        // Between the sizes the 2x chart is scaled down, not the 1x chart up:
        // what shows is far nearer the one than the other.
        const QSize size = (QSizeF(770, 230) * ratio).toSize();
        const QImage down = chart2x.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage up = QImage(":/qinghe/keyboard_chart.ppm")
                              .convertToFormat(QImage::Format_RGB32)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        auto distance = [&](const QImage& other) {
            long long sum = 0;
            for (int y = 0; y < 230 * ratio; ++y) {
                for (int x = 0; x < 768 * ratio; ++x) {
                    const QRgb a = pristine.pixel(x, y), b = other.pixel(x, y);
                    sum +=
                        std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                }
            }
            return sum;
        };
        EXPECT_LT(distance(down) * 2, distance(up));
    }

    // The 3-pixel pen covers 3 * ratio screen pixels across; clearing leaves the bare chart.
    tk.drawLine(kCanvasKeyboard, 20, 40, 60, 40);
    const QImage lined = shown();
    int red = 0;
    for (int y = 0; y < lined.height(); ++y) red += lined.pixelColor(int(40 * ratio), y) == kRed;
    EXPECT_GE(red, int(3 * ratio));
    EXPECT_LE(red, int(3 * ratio) + 1);
    EXPECT_EQ(tk.canvasImage(kCanvasKeyboard).pixelColor(40, 40), kRed);
    tk.clearCanvas(kCanvasKeyboard);
    EXPECT_EQ(shown(), pristine);
}

// Without a usable 2x pictures file a high-density screen gets the 1x chart,
// each pixel drawn as a square, as before there were 2x pictures.
class ScreenResolutionFallbackTest : public ::testing::Test {
protected:
    QImage shownChart() {
        RecordingSink sink;
        platform::qt::QtToolkit tk;
        tk.setEventSink(&sink);
        EXPECT_TRUE(tk.loadWindow(WindowId::Main, false));
        QWidget* canvas = tk.widget(kCanvasKeyboard);
        if (canvas == nullptr) return QImage();
        expected = tk.canvasImage(kCanvasKeyboard)
                       .convertToFormat(QImage::Format_RGB32)
                       .scaled((QSizeF(768, 232) * canvas->devicePixelRatioF()).toSize());
        return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage expected;
};

TEST_F(ScreenResolutionFallbackTest, MissingOrDamagedPicturesFileLeavesThe1xChart) {
    if (!QFile::exists(QStringLiteral(":/qinghe/keyboard_chart.ppm"))) GTEST_SKIP() << "built without the pictures";
    QFile good(QStringLiteral(QINGHE_TEST_APP_DIR "/qinghe@2x.rcc"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QFile wrong(QStringLiteral(QINGHE_TEST_WRONG_2X_FILE));
    ASSERT_TRUE(wrong.open(QIODevice::ReadOnly));
    const struct {
        const char* what;
        std::optional<QByteArray> content;
        bool registers;
    } cases[] = {
        {"missing", std::nullopt, false},
        {"empty", QByteArray(), false},
        {"not a resource file", QByteArray(4096, 'x'), false},
        {"cut in half", bytes.left(bytes.size() / 2), false},
        {"header damaged", QByteArray("qrez") + bytes.mid(4), false},
        // Registers, but the chart under the 2x name has the 1x size.
        {"wrong chart", wrong.readAll(), true},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("qinghe@2x.rcc"));
        if (c.content) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.content);
        }
        EXPECT_EQ(platform::qt::Register2xPictures(folder.path()), c.registers) << c.what;
        const QImage shown = shownChart();
        ASSERT_FALSE(shown.isNull()) << c.what;
        EXPECT_EQ(shown, expected) << c.what;
        QResource::unregisterResource(file);
        EXPECT_FALSE(QFile::exists(QStringLiteral(":/qinghe/keyboard_chart@2x.ppm"))) << c.what;
    }
}

}  // namespace
}  // namespace qttest
