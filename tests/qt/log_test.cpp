// SPDX-License-Identifier: GPL-3.0-or-later
// A picture or file that gives nothing says which file and why, on its own
// logging category, and only when a logging rule asks for it.
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/qt/picture_check.h"
#include "support.h"

namespace qttest {
namespace {

// Collects what reaches Qt's message handler while it lives.
class LogCapture {
public:
    explicit LogCapture(const char* rules) {
        lines().clear();
        QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "category: message" for every line since the last take.
    static std::vector<std::string> take() { return std::exchange(lines(), {}); }

private:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        lines().push_back(std::string(context.category ? context.category : "") + ": " + message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

class LogTest : public ::testing::Test {
protected:
    // The file's UTF-8 path; bytes written, or a sparse file of size bytes.
    std::string make(const char* utf8Name, const std::string& bytes, qint64 size = -1) {
        const QString file = dir.filePath(Q(utf8Name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (size >= 0) {
            EXPECT_TRUE(f.resize(size));
        }
        return file.toStdString();
    }
    static std::string G(const std::string& utf8Path) { return gbk::FromUtf8(utf8Path); }

    // Exactly one line, on category, naming the file and the reason.
    static void expectOneLine(const std::vector<std::string>& got, const std::string& category, const std::string& file,
                              const std::string& reason, const char* what) {
        ASSERT_EQ(got.size(), 1u) << what;
        EXPECT_EQ(got[0].rfind(category + ": ", 0), 0u) << what << ": " << got[0];
        EXPECT_NE(got[0].find(file), std::string::npos) << what << ": " << got[0];
        EXPECT_NE(got[0].find(reason), std::string::npos) << what << ": " << got[0];
    }

    QTemporaryDir dir;
    platform::qt::QtToolkit tk;
};

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

TEST_F(LogTest, PicturesSayWhichFileAndWhyTheyGaveNoPicture) {
    std::string scans = "\xFF\xD8";
    for (int i = 0; i <= platform::qt::kMaxJpegScans; ++i) scans += std::string("\xFF\xDA\x00\x02\x00", 5);
    scans += "\xFF\xD9";
    std::string frames = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    for (int i = 0; i <= platform::qt::kMaxGifFrames; ++i)
        frames += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
    frames += ";";
    std::string chunks = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i <= platform::qt::kMaxPngChunks; ++i) chunks += be32(0) + "tEXt" + be32(0);
    const std::string pngBody = "\x89PNG\r\n\x1a\n" + be32(13) + "IHDR" + std::string(17, '\x7F');

    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing", dir.filePath(Q("缺.wgph")).toStdString(), "missing"},
        {"too large", make("大.wgph", "BM", (qint64{128} << 20) + 1), "too large"},
        {"jpeg scans", make("扫描.wgph", scans), "work bound exceeded: more than 16 JPEG scans"},
        {"gif frames", make("帧.wgph", frames), "work bound exceeded: more than 1000 GIF frames"},
        {"png chunks", make("块.wgph", chunks), "work bound exceeded: more than 65536 PNG chunks"},
        {"decoder error", make("坏.wgph", pngBody), "decoder error"},
        {"cut short", make("半.wgph", scans.substr(0, 12)), "cut short"},
        {"foreign format",
         make("图.wgph", "<svg xmlns='http://www.w3.org/2000/svg'/>"),
         "not one of the diagram formats"},
    };
    LogCapture log("qinghe.pictures=true");
    for (const auto& c : cases) {
        EXPECT_EQ(tk.loadPicture(G(c.path)), nullptr) << c.what;
        expectOneLine(LogCapture::take(), "qinghe.pictures", c.path, c.reason, c.what);
    }
    // Files stay quiet while only pictures are asked for.
    EXPECT_EQ(tk.readWholeFile(G(cases[0].path)), "");
    EXPECT_TRUE(LogCapture::take().empty());
}

TEST_F(LogTest, FilesSayWhichFileAndWhyTheyGaveNothing) {
    const std::string missing = dir.filePath(Q("缺.txt")).toStdString();
    const std::string huge = make("大.txt", "", (qint64{256} << 20) + 1);
    const std::string ini = dir.filePath(Q("设置.ini")).toStdString();
    const std::string folder = dir.filePath(Q("曲")).toStdString();

    LogCapture log("qinghe.files=true");
    EXPECT_EQ(tk.readWholeFile(G(missing)), "");
    expectOneLine(LogCapture::take(), "qinghe.files", missing, "missing", "missing list");
    EXPECT_EQ(tk.readWholeFile(G(huge)), "");
    expectOneLine(LogCapture::take(), "qinghe.files", huge, "beyond its size limit", "huge list");
    EXPECT_EQ(tk.readWholeFile(G(dir.path().toStdString())), "");
    expectOneLine(LogCapture::take(), "qinghe.files", dir.path().toStdString(), "not a regular file", "a folder");
    EXPECT_EQ(tk.readSetting(G(ini), gbk::G("设置"), gbk::G("标题")), "");
    expectOneLine(LogCapture::take(), "qinghe.files", ini, "settings file missing", "settings");
    EXPECT_TRUE(tk.listFiles(G(folder), "*.mp3").empty());
    expectOneLine(LogCapture::take(), "qinghe.files", folder, "folder missing", "music folder");

    // What is read says nothing.
    const std::string list = make("表.txt", "abc");
    EXPECT_EQ(tk.readWholeFile(G(list)), "abc");
    EXPECT_TRUE(LogCapture::take().empty());
}

// Once the main window has painted, the pages of the font files it read are
// given back, and its texts still draw.
TEST_F(LogTest, FontPagesAreGivenBackAfterTheMainWindowPaints) {
    LogCapture log("qinghe.files.debug=true");
    ASSERT_TRUE(tk.loadWindow(WindowId::Main, false));
    QWidget* main = tk.window(WindowId::Main);
    ASSERT_NE(main, nullptr);
    const QImage before = main->grab().toImage();
    std::vector<std::string> lines;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (std::string& line : LogCapture::take()) lines.push_back(std::move(line));
            return !lines.empty();
        },
        5000));
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "qinghe.files: font file mappings released: ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    EXPECT_GE(std::stoi(lines[0].substr(prefix.size())), 1) << "no font file was mapped";
    EXPECT_EQ(main->grab().toImage(), before);
}

TEST_F(LogTest, QuietWithoutARule) {
    if (std::getenv("QT_LOGGING_RULES")) GTEST_SKIP() << "rules come from the environment";
    LogCapture log("");
    EXPECT_EQ(tk.loadPicture(G(dir.filePath(Q("缺.wgph")).toStdString())), nullptr);
    EXPECT_EQ(tk.readSetting(G(dir.filePath(Q("缺.ini")).toStdString()), "a", "b"), "");
    EXPECT_TRUE(LogCapture::take().empty());
}

}  // namespace
}  // namespace qttest
