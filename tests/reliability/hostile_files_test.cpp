// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders an outsider might hand the program: files far larger than
// memory, memory running out while reading, and program folders whose names
// the program's GBK texts cannot spell, with a lookalike folder beside them.
// None ends the program; none makes it read a file of another folder.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include "platform/files.h"
#include "support.h"

namespace reliability {
namespace {

constexpr uintmax_t k64GiB = uintmax_t{64} << 30;

// A file of the given size that takes no room on disk.
void WriteSparse(const std::string& utf8Path, uintmax_t size) {
    WriteFile(utf8Path, "");
    fs::resize_file(utf8Path, size);
}

TEST(HugeFiles, SparseListsAndSettingsReadAsEmpty) {
    for (const uintmax_t size : {k64GiB, uintmax_t{platform::files::kMaxListBytes} + 1}) {
        ProgramRig rig;
        for (const auto& list : practice::PracticeLists()) WriteSparse(rig.listUtf8(list.button), size);
        WriteSparse(rig.utf8("其他/设置.ini"), size);
        rig.start();
        EXPECT_EQ(rig.st.TitleSetting, "") << size;
        EXPECT_EQ(rig.st.PracticeText, "") << size;
        for (const auto& list : practice::PracticeLists()) {
            rig.click(list.button);
            EXPECT_EQ(rig.st.PracticeText, "") << list.button << " " << size;
            EXPECT_EQ(rig.pane(0), DonePane(0)) << list.button;
        }
        EXPECT_TRUE(rig.messages().empty());
    }
}

TEST(HugeFiles, EachKindReadsUpToItsLimit) {
    TempDir dir;
    const std::string path = dir / "f";
    for (const size_t limit : {platform::files::kMaxSettingsBytes, size_t{4096}}) {
        WriteSparse(path, limit);
        EXPECT_EQ(platform::files::ReadWhole(path, limit).size(), limit);
        WriteSparse(path, limit + 1);
        EXPECT_EQ(platform::files::ReadWhole(path, limit), "");
    }
    // A settings file larger than settings ever are is no settings file.
    ProgramRig rig;
    WriteFile(rig.utf8("其他/设置.ini"),
              G("[设置]\r\n标题=学习中心\r\n") + std::string(platform::files::kMaxSettingsBytes, ';'));
    rig.start();
    EXPECT_EQ(rig.st.TitleSetting, "");
}

// With the address space limited, a list that fits the size limit but not the
// memory counts as unreadable; the process goes on and reads what fits. Run in
// a child, so the limit ends with it.
TEST(HugeFiles, NoMemoryForAFileMeansAnEmptyText) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer runtime needs its own address space";
    TempDir dir;
    const std::string big = dir / "big.txt", small = dir / "small.txt";
    WriteSparse(big, 200u << 20);
    WriteFile(small, "abc");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit limit{};
        const auto vm = static_cast<rlim_t>(PeakVirtualMiB() * 1024 * 1024);
        limit.rlim_cur = limit.rlim_max = vm + (64u << 20);
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        // The limit bites: the big file cannot be held at all.
        void* probe = std::malloc(200u << 20);
        if (probe) ::_exit(4);
        if (!platform::files::ReadWhole(big, platform::files::kMaxListBytes).empty()) ::_exit(1);
        if (platform::files::ReadWhole(small, platform::files::kMaxListBytes) != "abc") ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the big file read; 2: the small one not; 3, 4: no limit";
}

// The scripted session, copied into a program folder of the given name, beside
// a lookalike folder whose name is what a lossy GBK spelling would make of it.
class FolderNames : public ::testing::Test {
protected:
    void fillProgramFolder(const std::string& dir, const std::string& title, const char* code) {
        const std::string chars = G("中国人民工作");
        const std::string byMode[] = {"", chars, G("中国人民工作中"), G("中国人民工作"), G("中国人民工作中国")};
        for (const auto& list : practice::PracticeLists())
            WriteFile(dir + "/" + list.folder + "/" + list.file,
                      list.mode == 99 ? G("中国人民工作") + "\r\n" + G("人民工作") + "\r\n" : byMode[list.mode]);
        std::vector<CodeRow> rows = StandardRows();
        rows[0].full = code;
        MakeTable(dir + "/data.edb", rows);
        WriteFile(dir + "/其他/设置.ini", G("[设置]\r\n标题=") + G(title) + "\r\n");
        fs::create_directories(dir + "/vorel");
        QImage picture(30, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (const char* ch : {"中", "国", "人", "民", "工", "作"}) {
            const std::string bytes = [&] {
                QByteArray out;
                QBuffer buffer(&out);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
                return out.toStdString();
            }();
            WriteFile(dir + "/vorel/" + ch + ".wgph", bytes);
        }
    }

    TempDir root;
};

TEST_F(FolderNames, TheProgramReadsItsOwnFolderWhateverItsName) {
    const struct {
        const char* what;
        std::string name;
    } names[] = {
        {"Latin", "dir_muñoz"},
        {"Korean", "한글"},
        {"German", "weiß"},
        {"an invalid UTF-8 byte", "dir_mu\xF1oz"},
        {"GBK with 0x5C as a trail byte", "乗x"},  // 0x81 0x5C in GBK
    };
    // What a lossy spelling would read: another title, other codes.
    for (const char* lookalike : {"dir_mu?oz", "??", "wei?"}) fillProgramFolder(root / lookalike, "冒名", "zzzz");
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        const std::string program = root / n.name;
        fillProgramFolder(program, "学习中心", "khkk");
        const std::string exe = program + "/qinghe_session";
        fs::copy_file(SESSION_EXE, exe, fs::copy_options::overwrite_existing);
        const ChildRun run = Spawn({exe},
                                   {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy", "HOME=" + root.path()},
                                   root / "session.out",
                                   60 * kSlow,
                                   false);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out;
        EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" - 学习中心\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("ok lookup window showed the full code khkk"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("冒名"), std::string::npos) << run.out;
        fs::remove_all(program);
    }
}

}  // namespace
}  // namespace reliability
