// SPDX-License-Identifier: GPL-3.0-or-later
// The program writes nothing. A whole scripted session (start-up, every list,
// codes typed, the lookup window, every check box, the clock, Esc) runs with
// the real adapters in a temporary program folder, under a preloaded watch
// that records every call opening a file for writing, creating, renaming or
// removing one under the program folder or HOME. Afterwards the log is empty
// and both folders are exactly as they were.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QImage>
#include <map>
#include <thread>

#include "support.h"

namespace reliability {
namespace {

struct Entry {
    uintmax_t size;
    int64_t mtime;
    unsigned mode;
    bool operator==(const Entry&) const = default;
};

// Every file and folder under dir with its size, change time and mode.
std::map<std::string, Entry> Snapshot(const std::string& dir) {
    std::map<std::string, Entry> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        out[e.path().string()] = {static_cast<uintmax_t>(st.st_size),
                                  static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                  static_cast<unsigned>(st.st_mode)};
    }
    return out;
}

std::string Listing(const std::map<std::string, Entry>& a, const std::map<std::string, Entry>& b) {
    std::string diff;
    for (const auto& [path, entry] : b)
        if (!a.count(path) || !(a.at(path) == entry)) diff += path + "\n";
    for (const auto& [path, entry] : a)
        if (!b.count(path)) diff += "gone: " + path + "\n";
    return diff;
}

class WritesNothing : public ::testing::Test {
protected:
    void SetUp() override {
        program = root / "程序 folder";
        home = root / "home";
        log = root / "watch.log";
        fs::create_directories(home);
        // Every list, with characters the table knows.
        const std::string chars = G("中国人民工作");
        const std::string byMode[] = {"", chars, G("中国人民工作中"), G("中国人民工作"), G("中国人民工作中国")};
        for (const auto& list : practice::PracticeLists()) {
            const std::string text =
                list.mode == 99 ? G("中国人民工作") + "\r\n" + G("人民工作") + "\r\n" : byMode[list.mode];
            WriteFile(program + "/" + list.folder + "/" + list.file, text);
        }
        fs::create_directories(program + "/vorel");
        QImage picture(30, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (const char* ch : {"中", "国", "人", "民", "工", "作"})
            ASSERT_TRUE(picture.save(QString::fromStdString(program + "/vorel/" + ch + ".wgph"), "PNG"));
        MakeTable(program + "/data.edb");
        WriteFile(program + "/其他/设置.ini", G("[设置]\r\n标题=学习中心\r\n电话=123\r\n其他=说明\r\n"));
        WriteFile(program + "/音乐/a.mp3", "not really music");
    }

    std::vector<std::string> watchEnv() const {
        return {"LD_PRELOAD=" WRITE_WATCH,
                "QINGHE_WATCH_DIRS=" + program + ":" + home,
                "QINGHE_WATCH_LOG=" + log,
                "HOME=" + home,
                "QT_QPA_PLATFORM=offscreen",
                "SDL_AUDIODRIVER=dummy",
                // The watch is preloaded ahead of a sanitizer runtime; that is fine.
                std::string("ASAN_OPTIONS=verify_asan_link_order=0:") +
                    (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "")};
    }

    TempDir root;
    std::string program, home, log;
};

// The watch itself sees writes: without this the empty log would prove nothing.
TEST_F(WritesNothing, TheWatchRecordsWrites) {
    const ChildRun run = Spawn({"/bin/sh",
                                "-c",
                                "echo x > '" + program + "/x' && mv '" + program + "/x' '" + home + "/y' && cat '" +
                                    program + "/data.edb' > /dev/null"},
                               watchEnv(),
                               root / "sh.out",
                               10,
                               false);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out;
    const std::string seen = ReadFile(log);
    EXPECT_NE(seen.find(program + "/x"), std::string::npos) << seen;
    EXPECT_NE(seen.find(home + "/y"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("data.edb"), std::string::npos) << seen;  // reading is no write
}

TEST_F(WritesNothing, AScriptedSessionOpensNoFileForWriting) {
    const std::string exe = program + "/qinghe_session";
    fs::copy_file(SESSION_EXE, exe);
    const auto programBefore = Snapshot(program), homeBefore = Snapshot(home);

    const ChildRun run = Spawn({exe}, watchEnv(), root / "session.out", 60 * kSlow, false);
    // Exit code 0: every step showed what it should, and (in sanitizer builds)
    // no leak was reported at the normal end.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out;
    EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
    RecordProperty("transcript", run.out);
    EXPECT_NE(run.out.find("ok lookup window showed the full code khkk"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ok list 按钮14"), std::string::npos) << run.out;

    EXPECT_EQ(ReadFile(log), "") << "opened for writing or changed during the session";
    EXPECT_EQ(Listing(programBefore, Snapshot(program)), "");
    EXPECT_EQ(Listing(homeBefore, Snapshot(home)), "");
}

#ifdef PROGRAM_EXE
// The program itself, as shipped: started in the folder and left to run its
// start-up; nobody presses Esc, so it is ended from outside.
TEST_F(WritesNothing, TheProgramsOwnStartUpOpensNoFileForWriting) {
    const std::string exe = program + "/qinghe";
    fs::copy_file(PROGRAM_EXE, exe);
    const auto programBefore = Snapshot(program), homeBefore = Snapshot(home);
    const ChildRun run = Spawn({exe}, watchEnv(), root / "program.out", 2.0 * kSlow, true);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM)
        << "the program ended by itself: " << run.out;
    EXPECT_EQ(ReadFile(log), "");
    EXPECT_EQ(Listing(programBefore, Snapshot(program)), "");
    EXPECT_EQ(Listing(homeBefore, Snapshot(home)), "");
}
#endif

}  // namespace
}  // namespace reliability
