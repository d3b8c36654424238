// SPDX-License-Identifier: GPL-3.0-or-later
// A learner's keystrokes on the real code box: through the filter into the
// drill logic, the red frame on the chart, and the count in the status bar.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/program.h"
#include "fakes/fakes.h"
#include "platform/gbk.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/sqlite/sqlite_table_store.h"
#include "practice/practice.h"

namespace fs = std::filesystem;
using gbk::G;

namespace {

class DrillOnWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qinghe-drill-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "常用字");
        std::ofstream(dir_ / "常用字" / "1.txt", std::ios::binary) << G("经");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "data.edb").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE CharCodeTable(Character TEXT, ShortCode1 TEXT, ShortCode2 TEXT,"
                               " ShortCode3 TEXT, FullCode TEXT);"
                               "INSERT INTO CharCodeTable VALUES('经','','xc','xca','xcag');",
                               nullptr,
                               nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        state_.ProgramDir = gbk::FromUtf8(dir_.string()) + "/";
        toolkit_.setEventSink(&router_);
        toolkit_.loadWindow(ui::WindowId::Main, false);
        const auto* list = practice::FindPracticeList("按钮7");
        practice::ChoosePracticeList(state_, services_, practice::ListRelativePath(*list), list->mode);
    }
    void TearDown() override { fs::remove_all(dir_); }

    QLineEdit* box() { return qobject_cast<QLineEdit*>(toolkit_.widget(ui::main::kEdit1)); }
    QColor chartPixel(int x, int y) { return toolkit_.canvasImage(ui::main::kCanvasKeyboard).pixelColor(x, y); }
    std::string paneText(int i) {
        auto* bar = toolkit_.widget(ui::main::kStatusBar);
        const auto labels = bar->findChildren<QLabel*>();
        for (QLabel* l : labels)
            if (l->accessibleDescription() == QString("状态条1 pane %1").arg(i))
                return gbk::FromUtf8(l->text().toStdString());
        return "?";
    }

    fs::path dir_;
    app::ProgramState state_;
    platform::qt::QtToolkit toolkit_;
    platform::sqlite::SqliteTableStore store_;
    fakes::FakeAudio audio_;
    shell::MusicPlayer music_{audio_};
    fakes::ScriptedRandom random_;
    app::Services services_{toolkit_, store_, music_, random_, "www.example.cn"};
    app::EventRouter router_{state_, services_};
};

}  // namespace

TEST_F(DrillOnWidgets, KeyEventsDriveTheDrill) {
    ASSERT_NE(box(), nullptr);
    ASSERT_EQ(state_.ExpectedCode, "xc");
    EXPECT_EQ(paneText(0), G("已完成：") + "0");
    // The x key (171, 156) is framed in red on the chart.
    EXPECT_EQ(chartPixel(171, 156 + 30), QColor(Qt::red));
    box()->setFocus();
    QTest::keyClicks(box(), "X");  // upper case: refused
    EXPECT_EQ(box()->text(), "");
    QTest::keyClick(box(), Qt::Key_X);
    EXPECT_EQ(box()->text(), "x");
    EXPECT_EQ(chartPixel(244, 156 + 30), QColor(Qt::red));  // c is framed now
    EXPECT_NE(chartPixel(171, 156 + 30), QColor(Qt::red));
    QTest::keyClick(box(), Qt::Key_Backspace);  // refused: nothing is deleted
    EXPECT_EQ(box()->text(), "x");
    QTest::keyClick(box(), Qt::Key_C);
    EXPECT_EQ(box()->text(), "");  // the last letter never shows
    EXPECT_EQ(paneText(0), G("已完成：") + "1");
    EXPECT_EQ(state_.CompletedCount, 2);
    EXPECT_EQ(toolkit_.caption(ui::main::kLabel1), G("二级简码") + "\r\nxc");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    platform::qt::QtApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
