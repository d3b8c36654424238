// SPDX-License-Identifier: GPL-3.0-or-later
// Settings, whole files and folder listings through GBK paths.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support.h"

namespace qttest {
namespace {

class FilesTest : public ::testing::Test {
protected:
    // Writes bytes under a Chinese folder name and returns the file's GBK path.
    std::string write(const char* utf8Name, const std::string& bytes) {
        QDir().mkpath(dir.filePath(Q("其他")));
        const QString file = dir.filePath(Q("其他/") + Q(utf8Name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return gbk::FromUtf8(file.toStdString());
    }

    QTemporaryDir dir;
    platform::qt::QtToolkit tk;
};

TEST_F(FilesTest, ReadSettingThroughAGbkPath) {
    std::string fits;
    for (int i = 0; i < 5119; ++i) fits += gbk::G("标");
    fits += "a";  // 10239 bytes: the most a value may have
    std::string tooLong;
    for (int i = 0; i < 5200; ++i) tooLong += gbk::G("题");
    const std::string ini = gbk::G("[设置]\r\n标题=青禾 五笔\r\n电话=") + fits + "\r\n" + gbk::G("其他=") + tooLong +
                            "\r\n[别处]\r\n" + gbk::G("网址=http://x\r\n");
    const std::string path = write("设置.ini", ini);
    const std::string section = gbk::G("设置");

    EXPECT_EQ(tk.readSetting(path, section, gbk::G("标题")), gbk::G("青禾 五笔"));
    EXPECT_EQ(tk.readSetting(path, section, gbk::G("电话")), fits);
    const std::string cut = tk.readSetting(path, section, gbk::G("其他"));
    EXPECT_EQ(cut.size(), 10238u);  // cut on a character boundary below the limit
    EXPECT_EQ(cut, tooLong.substr(0, 10238));

    EXPECT_EQ(tk.readSetting(path, section, gbk::G("网址")), "");  // in another section
    EXPECT_EQ(tk.readSetting(path, gbk::G("无"), gbk::G("标题")), "");
    EXPECT_EQ(tk.readSetting(path, section, ""), "");
    EXPECT_EQ(tk.readSetting(path + "x", section, gbk::G("标题")), "");
    EXPECT_EQ(tk.readSetting("", section, gbk::G("标题")), "");
}

TEST_F(FilesTest, WholeFilesAndListings) {
    const std::string path = write("一.mp3", "ID3");
    write("b.MP3", "");
    write("c.txt", "");
    QDir().mkpath(dir.filePath(Q("其他/d.mp3")));  // a folder, never listed
    EXPECT_EQ(tk.readWholeFile(path), "ID3");
    EXPECT_EQ(tk.readWholeFile(path + "x"), "");
    EXPECT_EQ(tk.readWholeFile("\xFF\xFF"), "");  // not GBK

    const std::string folder = gbk::FromUtf8(dir.filePath(Q("其他")).toStdString());
    const std::vector<std::string> want = {"b.MP3", gbk::G("一.mp3")};
    EXPECT_EQ(tk.listFiles(folder, "*.mp3"), want);
    EXPECT_TRUE(tk.listFiles(folder + gbk::G("无"), "*.mp3").empty());
}

TEST_F(FilesTest, ExecutableDirIsGbkWithoutTrailingSeparator) {
    const std::string exe = tk.executableDir();
    ASSERT_FALSE(exe.empty());
    EXPECT_NE(exe.back(), '/');
    EXPECT_EQ(exe, gbk::FromUtf8(QCoreApplication::applicationDirPath().toStdString()));
}

}  // namespace
}  // namespace qttest
