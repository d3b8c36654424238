// SPDX-License-Identifier: GPL-3.0-or-later
// Practice list files that are huge, not plain files, or cannot be read: the
// learner sees an empty list ("已完成：0", no item) or, for a huge list, the
// list working as usual without stalls or needless copies of its text.
#include <fcntl.h>
#include <sys/stat.h>

#include <QImage>
#include <atomic>
#include <thread>

#include "fakes/permission_bits.h"
#include "support.h"

namespace reliability {
namespace {

constexpr double kHugeMiB = 200.0;
// Reading 200 MiB whole is allowed to take a moment, not a long one.
constexpr double kChooseSeconds = 4.0;

// Writes `unit` over and over, 200 MiB or a little less; returns how many times.
size_t WriteHuge(const std::string& utf8Path, const std::string& unit) {
    std::string block;
    while (block.size() + unit.size() <= (1u << 20)) block += unit;
    fs::create_directories(fs::path(utf8Path).parent_path());
    std::ofstream out(utf8Path, std::ios::binary);
    for (int i = 0; i < 200; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    EXPECT_TRUE(out.good());
    return 200 * (block.size() / unit.size());
}

TEST(HugeList, SingleCharactersAreReadWholeOnceAndStayResponsive) {
    ProgramRig rig;
    const size_t units = WriteHuge(rig.listUtf8("按钮7"), G("中国人民工作"));
    rig.random.values = {1, 2, 3, 4};

    const double before = PeakMiB();
    const double took = SecondsOf([&] { rig.start(); });
    const double grown = PeakMiB() - before;
    EXPECT_LT(took, kChooseSeconds * kSlow);
    EXPECT_EQ(rig.st.PracticeText.size(), units * 12);
    EXPECT_EQ(rig.st.CurrentItem, G("中"));
    EXPECT_EQ(rig.pane(0), DonePane(0));
    if (!kSanitized) {
        // One copy of the text, not the text plus a grown-and-copied buffer.
        EXPECT_LT(grown, 1.25 * kHugeMiB) << "peak grew by " << grown << " MiB reading a 200 MiB list";
    }

    // Codes come as fast as ever: picking a record does not touch the rest of the text.
    const double typing = SecondsOf([&] {
        for (const char* code : {"k", "lgy", "w"}) rig.screen.type(code);
    });
    EXPECT_LT(typing, 0.1 * kSlow);
    EXPECT_EQ(rig.pane(0), DonePane(3));
    EXPECT_EQ(rig.st.CurrentItem, G("民"));

    // Choosing the list again: the old text need not live on beside the new one.
    const double again = PeakMiB();
    rig.click("按钮7");
    const double regrown = PeakMiB() - again;
    EXPECT_EQ(rig.pane(0), DonePane(0));
    if (!kSanitized) {
        EXPECT_LT(regrown, 0.25 * kHugeMiB) << "peak grew by " << regrown << " MiB reading it again";
    }
}

TEST(HugeList, MultiCharacterWordsStayResponsive) {
    ProgramRig rig;
    const size_t lines = WriteHuge(rig.listUtf8("按钮14"), G("中国人民") + "\r\n");  // 20 million
    rig.start();
    rig.random.values = {1, 7};

    const double took = SecondsOf([&] { rig.click("按钮14"); });
    EXPECT_LT(took, kChooseSeconds * kSlow);
    EXPECT_EQ(rig.st.CurrentItem, G("中国人民"));
    ASSERT_EQ(rig.st.ExpectedCode, "klwn");

    // Each completed code picks again out of 20 million lines; one pass over the
    // text is fine, a list of all of them built every time is not.
    AllocationProbe probe;
    const double next = SecondsOf([&] { rig.screen.type("klwn"); });
    EXPECT_EQ(rig.pane(0), DonePane(1));
    EXPECT_EQ(rig.st.CurrentItem, G("中国人民"));
    EXPECT_EQ(rig.random.ranges.back(), (std::pair<int32_t, int32_t>(1, static_cast<int32_t>(lines))));
    EXPECT_LT(next, 0.5 * kSlow) << "the next item took " << next << " s";
    if (AllocationProbe::available()) {
        EXPECT_LT(probe.peakMiB(), 1.0) << "one pick took " << probe.peakMiB() << " MiB";
    }
}

// Helps a reader that is stuck opening a FIFO: opens the other end if someone
// waits on it, so a hang shows up as a failed check instead of a stuck test.
class FifoRescuer {
public:
    explicit FifoRescuer(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            // A writer's open succeeds while any reader has the FIFO open, also
            // for the moment a non-blocking open needs to look at it; so only a
            // reader still there after the start-up's whole time limit was stuck.
            const auto begin = std::chrono::steady_clock::now();
            const auto patience = std::chrono::duration<double>(1.0 * kSlow);
            const auto end = begin + std::chrono::seconds(3) + patience;
            while (!done_ && std::chrono::steady_clock::now() < end) {
                if (std::chrono::steady_clock::now() - begin < patience) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    rescued_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~FifoRescuer() {
        done_ = true;
        thread_.join();
    }
    bool rescued() const { return rescued_; }

private:
    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};

// Each case damages the common-character list; start-up goes on with an empty list.
TEST(UnreadableList, StartUpShowsAnEmptyListWithoutAMessage) {
    const struct {
        const char* what;
        std::function<void(ProgramRig&, const std::string& list)> make;
    } cases[] = {
        {"a directory", [](ProgramRig&, const std::string& list) { fs::create_directories(list); }},
        {"a path through a file",
         [](ProgramRig& rig, const std::string&) { WriteFile(rig.utf8("常用字"), "not a folder"); }},
        {"a dangling link",
         [](ProgramRig&, const std::string& list) {
             fs::create_directories(fs::path(list).parent_path());
             fs::create_symlink("missing.txt", list);
         }},
        {"a link loop",
         [](ProgramRig&, const std::string& list) {
             fs::create_directories(fs::path(list).parent_path());
             fs::create_symlink("1.txt", list);
         }},
        {"a link to a device",
         [](ProgramRig&, const std::string& list) {
             fs::create_directories(fs::path(list).parent_path());
             fs::create_symlink("/dev/zero", list);
         }},
        {"an empty file", [](ProgramRig&, const std::string& list) { WriteFile(list, ""); }},
        {"a NUL at the start",
         [](ProgramRig&, const std::string& list) { WriteFile(list, std::string("\0", 1) + G("中国")); }},
    };
    for (const auto& c : cases) {
        ProgramRig rig;
        c.make(rig, rig.listUtf8("按钮7"));
        const double took = SecondsOf([&] { rig.start(); });
        EXPECT_LT(took, 1.0 * kSlow) << c.what;
        EXPECT_EQ(rig.st.PracticeText, "") << c.what;
        EXPECT_EQ(rig.st.ItemMode, 1) << c.what;
        EXPECT_EQ(rig.pane(0), DonePane(0)) << c.what;
        EXPECT_EQ(rig.label(ui::main::kLabel2), "") << c.what;
        EXPECT_EQ(rig.st.ExpectedCode, "") << c.what;
        EXPECT_TRUE(rig.tk.drawn.empty()) << c.what;
        EXPECT_TRUE(rig.messages().empty()) << c.what;
        // Typing does nothing but beep: there is no answer.
        rig.screen.type("k");
        EXPECT_EQ(rig.screen.beeps, 1) << c.what;
    }
}

// Files the program may not read: the list reads as empty, the picture as
// none, the table as not openable.
TEST(UnreadableList, PermissionDeniedGivesAnEmptyListABlankSlotAndTheOpenFailure) {
    const fakes::PermissionBitsApply asAnyone;
    ASSERT_TRUE(asAnyone.ok());
    {
        ProgramRig rig;
        WriteFile(rig.listUtf8("按钮7"), G("中国人民"));
        ASSERT_EQ(::chmod(rig.listUtf8("按钮7").c_str(), 0), 0);
        rig.start();
        EXPECT_EQ(rig.st.PracticeText, "");
        EXPECT_EQ(rig.pane(0), DonePane(0));
        EXPECT_TRUE(rig.messages().empty());
    }
    {
        ProgramRig rig;
        WriteFile(rig.listUtf8("按钮7"), G("中"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        fs::create_directories(rig.utf8("vorel"));
        ASSERT_TRUE(picture.save(QString::fromStdString(rig.utf8("vorel/中.wgph")), "PNG"));
        ASSERT_EQ(::chmod(rig.utf8("vorel/中.wgph").c_str(), 0), 0);
        ASSERT_EQ(::chmod(rig.utf8("data.edb").c_str(), 0), 0);
        rig.start();
        EXPECT_TRUE(rig.tk.drawn.empty());
        EXPECT_EQ(rig.label(ui::main::kLabel2), G("中"));
        ASSERT_EQ(rig.messages().size(), 1u);
        EXPECT_EQ(rig.messages()[0].first, G("打开数据库失败"));
    }
}

// A FIFO where a list or the settings file should be: nobody ever writes into
// it, so whatever opens it for reading must not wait for a writer.
TEST(UnreadableList, FifoInPlaceOfAFileDoesNotHangTheProgram) {
    const struct {
        const char* what;
        const char* relative;  // under the program folder
    } cases[] = {
        {"common-character list", "常用字/1.txt"},
        {"settings file", "其他/设置.ini"},
        {"diagram picture", "vorel/中.wgph"},
        {"music file", "音乐/a.mp3"},
        {"code table", "data.edb"},
    };
    for (const auto& c : cases) {
        ProgramRig rig;
        WriteFile(rig.listUtf8("按钮7"), G("中"));
        const std::string fifo = rig.utf8(c.relative);
        fs::create_directories(fs::path(fifo).parent_path());
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << c.what;
        bool stuck = false;
        double took = 0;
        {
            FifoRescuer rescuer(fifo);
            took = SecondsOf([&] { rig.start(); });
            stuck = rescuer.rescued();
        }
        EXPECT_FALSE(stuck) << c.what << ": start-up waited in open() for a writer";
        EXPECT_LT(took, 1.0 * kSlow) << c.what;
        EXPECT_EQ(rig.pane(0), DonePane(0)) << c.what;
    }
}

}  // namespace
}  // namespace reliability
