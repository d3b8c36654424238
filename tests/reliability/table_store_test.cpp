// SPDX-License-Identifier: GPL-3.0-or-later
// The character-code table data.edb when it is foreign, damaged, locked by
// another process, replaced while the program runs, or comes with side files.
// The learner sees "打开数据库失败" (caption "信息：") for every item while the
// table cannot be opened, and the drill goes on as soon as it can.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <set>

#include "support.h"

namespace reliability {
namespace {

const std::pair<std::string, std::string> kOpenFailure{G("打开数据库失败"), G("信息：")};

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// Each case puts something other than a code table at data.edb, then the
// learner works with a list of two characters and opens the lookup window.
TEST(ForeignTable, EveryItemAndLookupShowTheOpenFailure) {
    const struct {
        const char* what;
        std::function<void(const std::string& edb)> make;
    } cases[] = {
        {"another program's database",
         [](const std::string& edb) {
             ASSERT_EQ(RunSql(edb,
                              "CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url TEXT, title TEXT);"
                              "INSERT INTO moz_places VALUES(1, 'http://example.cn', 'x');"),
                       "");
         }},
        {"a table with too few fields",
         [](const std::string& edb) {
             ASSERT_EQ(RunSql(edb,
                              "CREATE TABLE CharCodeTable(Character TEXT, FullCode TEXT);"
                              "INSERT INTO CharCodeTable VALUES('中', 'khkk');"),
                       "");
         }},
        {"a text file", [](const std::string& edb) { WriteFile(edb, "Character,FullCode\n中,khkk\n"); }},
        {"an empty file", [](const std::string& edb) { WriteFile(edb, ""); }},
        {"random bytes",
         [](const std::string& edb) {
             std::string noise(4096, '\0');
             unsigned s = 7;
             for (char& c : noise) c = static_cast<char>((s = s * 1103515245u + 12345u) >> 16);
             WriteFile(edb, noise);
         }},
        {"the first page of a table only",
         [](const std::string& edb) {
             MakeTable(edb + ".full");
             WriteFile(edb, ReadFile(edb + ".full").substr(0, 100));
         }},
        {"a directory", [](const std::string& edb) { fs::create_directory(edb); }},
        {"missing", [](const std::string&) {}},
    };
    for (const auto& c : cases) {
        ProgramRig rig;
        fs::remove(rig.utf8("data.edb"));
        c.make(rig.utf8("data.edb"));
        WriteFile(rig.listUtf8("按钮7"), G("中国"));
        rig.random.values = {1, 2};
        rig.start();
        // The item is on screen, its code is not: the box says why.
        EXPECT_EQ(rig.label(ui::main::kLabel2), G("中")) << c.what;
        EXPECT_EQ(rig.label(ui::main::kLabel1), "") << c.what;
        EXPECT_EQ(rig.st.ExpectedCode, "") << c.what;
        ASSERT_EQ(rig.messages().size(), 1u) << c.what;
        EXPECT_EQ(rig.messages()[0], kOpenFailure) << c.what;
        // Nothing can be typed; the next list click brings the box again.
        rig.screen.type("k");
        EXPECT_EQ(rig.screen.beeps, 1) << c.what;
        rig.click("按钮7");
        EXPECT_EQ(rig.label(ui::main::kLabel2), G("国")) << c.what;
        EXPECT_EQ(rig.messages().size(), 2u) << c.what;
        // The lookup window: the box again, the typed character stays.
        rig.screen.whileModal = [&](fakes::FakeToolkit& tk) {
            tk.contents["lookup/编辑框1"] = G("中");
            rig.router.onClick(Ctl{WindowId::Lookup, "按钮1"});
        };
        rig.click("按钮13");
        EXPECT_EQ(rig.messages().size(), 3u) << c.what;
        EXPECT_EQ(rig.screen.contents["lookup/编辑框1"], G("中")) << c.what;
        EXPECT_EQ(rig.label(ui::lookup::kFull), "") << c.what;
        EXPECT_EQ(rig.store.openPath(), "") << c.what;
    }
}

// A table whose fields are not texts is a broken data file: the program says
// which file and goes on; it does not end.
TEST(ForeignTable, FieldsThatAreNotTextAreReportedAndTheDrillGoesOn) {
    ProgramRig rig;
    fs::remove(rig.utf8("data.edb"));
    ASSERT_EQ(RunSql(rig.utf8("data.edb"),
                     "CREATE TABLE CharCodeTable(Character TEXT, ShortCode1, ShortCode2, ShortCode3, FullCode);"
                     "INSERT INTO CharCodeTable VALUES('中', 1, NULL, 2.5, X'00');"),
              "");
    WriteFile(rig.listUtf8("按钮7"), G("中"));
    rig.start();
    ASSERT_EQ(rig.messages().size(), 1u);
    EXPECT_EQ(rig.messages()[0].first, G("数据文件已损坏，无法读取：") + gbk::FromUtf8(rig.utf8("data.edb")));
    EXPECT_EQ(rig.st.ExpectedCode, "");
    EXPECT_EQ(rig.store.openPath(), "");  // the visit closed what it opened
    rig.click("按钮7");
    EXPECT_EQ(rig.messages().size(), 2u);
}

// Another process holds data.edb with an exclusive transaction: the open fails
// quickly (no hang), and the drill works again once the lock is gone.
TEST(LockedTable, AnotherProcessHoldingItExclusivelyGivesTheOpenFailureQuickly) {
    ProgramRig rig;
    WriteFile(rig.listUtf8("按钮7"), G("中"));
    const std::string edb = rig.utf8("data.edb");

    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other process: SQLite only, then wait to be told to let go.
        sqlite3* db = nullptr;
        char ok = 'n';
        if (sqlite3_open(edb.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(
                db, "BEGIN EXCLUSIVE; UPDATE CharCodeTable SET FullCode = FullCode;", nullptr, nullptr, nullptr) ==
                SQLITE_OK)
            ok = 'y';
        (void)!::write(locked[1], &ok, 1);
        char go;
        (void)!::read(release[0], &go, 1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(locked[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    const double took = SecondsOf([&] { rig.start(); });
    EXPECT_LT(took, 1.0 * kSlow);
    ASSERT_EQ(rig.messages().size(), 1u);
    EXPECT_EQ(rig.messages()[0], kOpenFailure);
    EXPECT_EQ(rig.st.ExpectedCode, "");

    (void)!::write(release[1], "g", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);

    rig.click("按钮7");
    EXPECT_EQ(rig.messages().size(), 1u);
    EXPECT_EQ(rig.st.ExpectedCode, "k");
    rig.screen.type("k");
    EXPECT_EQ(rig.pane(0), DonePane(1));
}

// Every visit opens the file anew, so a table replaced while the program runs
// is the one the next item reads; a broken replacement fails only its visits.
TEST(ReplacedTable, EachVisitReadsTheFileAsItIsNow) {
    ProgramRig rig;
    WriteFile(rig.listUtf8("按钮7"), G("中"));
    const std::string edb = rig.utf8("data.edb");
    rig.start();
    EXPECT_EQ(rig.st.ExpectedCode, "k");

    // Renamed over it, as an installer would.
    MakeTable(edb + ".new", {{"中", "", "", "", "kkkk"}});
    fs::rename(edb + ".new", edb);
    rig.screen.type("k");
    EXPECT_EQ(rig.st.ExpectedCode, "kkkk");
    EXPECT_EQ(rig.label(ui::main::kLabel1), G("全码汉字") + "\r\nkkkk");

    // Overwritten in place by something that is no table.
    WriteFile(edb, "garbage");
    rig.screen.type("kkkk");
    EXPECT_EQ(rig.pane(0), DonePane(2));
    ASSERT_EQ(rig.messages().size(), 1u);
    EXPECT_EQ(rig.messages()[0], kOpenFailure);
    EXPECT_EQ(rig.st.ExpectedCode, "kkkk");  // not changed by a failed visit

    // Deleted, then put back.
    fs::remove(edb);
    rig.screen.type("kkkk");
    EXPECT_EQ(rig.messages().size(), 2u);
    MakeTable(edb);
    rig.screen.type("kkkk");
    EXPECT_EQ(rig.messages().size(), 2u);
    EXPECT_EQ(rig.st.ExpectedCode, "k");
    EXPECT_EQ(rig.pane(0), DonePane(4));
}

// The store only reads: whatever state the file is in, a visit leaves the
// folder as it found it, byte for byte.
TEST(TableSideFiles, AVisitLeavesTheFolderAsItWas) {
    const struct {
        const char* what;
        std::function<void(const std::string& edb)> make;
    } cases[] = {
        {"rollback journal table", [](const std::string& edb) { MakeTable(edb); }},
        {"WAL table, checkpointed",
         [](const std::string& edb) { MakeTable(edb, StandardRows(), "PRAGMA journal_mode=WAL;"); }},
        // A writer that ended without a checkpoint (a crash, or files copied as
        // they were) leaves its -wal behind; its commits are part of the table.
        {"WAL table with a -wal left behind",
         [](const std::string& edb) {
             ASSERT_EQ(RunSql(edb + ".src", "PRAGMA journal_mode=WAL;"), "");
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open((edb + ".src").c_str(), &db), SQLITE_OK);
             sqlite3_exec(db,
                          "PRAGMA wal_autocheckpoint=0;"
                          "CREATE TABLE CharCodeTable(Character TEXT, ShortCode1 TEXT, ShortCode2 TEXT,"
                          " ShortCode3 TEXT, FullCode TEXT);"
                          "INSERT INTO CharCodeTable VALUES('中','k','kh','khk','khkk');",
                          nullptr,
                          nullptr,
                          nullptr);
             fs::copy_file(edb + ".src", edb);
             fs::copy_file(edb + ".src-wal", edb + "-wal");
             sqlite3_close(db);
             fs::remove(edb + ".src");
             fs::remove(edb + ".src-wal");
             fs::remove(edb + ".src-shm");
         }},
        // The header's read version alone says WAL (byte 19 = 2, byte 18 = 1):
        // a damaged or hand-edited file, found by fuzz_table_store.
        {"read version 2 in a rollback table",
         [](const std::string& edb) {
             MakeTable(edb);
             std::string bytes = ReadFile(edb);
             bytes[19] = 2;
             WriteFile(edb, bytes);
         }},
    };
    for (const auto& c : cases) {
        ProgramRig rig;
        const std::string edb = rig.utf8("data.edb");
        fs::remove(edb);
        c.make(edb);
        WriteFile(rig.listUtf8("按钮7"), G("中"));
        const std::string folder = rig.dir.path();
        std::map<std::string, std::string> before;
        for (const auto& name : Names(folder))
            if (fs::is_regular_file(folder + "/" + name)) before[name] = ReadFile(folder + "/" + name);

        rig.start();
        EXPECT_EQ(rig.st.ExpectedCode, "k") << c.what;
        std::string full;
        rig.screen.whileModal = [&](fakes::FakeToolkit& tk) {
            tk.contents["lookup/编辑框1"] = G("中");
            rig.router.onClick(Ctl{WindowId::Lookup, "按钮1"});
            full = rig.label(ui::lookup::kFull);
        };
        rig.click("按钮13");  // a lookup visit as well
        EXPECT_EQ(full, "khkk") << c.what;
        EXPECT_TRUE(rig.messages().empty()) << c.what;

        std::map<std::string, std::string> after;
        for (const auto& name : Names(folder))
            if (fs::is_regular_file(folder + "/" + name)) after[name] = ReadFile(folder + "/" + name);
        std::string added;
        for (const auto& [name, bytes] : after)
            if (!before.count(name)) added += name + " ";
        EXPECT_EQ(added, "") << c.what << ": files created beside data.edb";
        EXPECT_TRUE(before == after) << c.what << ": the folder changed";
    }
}

}  // namespace
}  // namespace reliability
