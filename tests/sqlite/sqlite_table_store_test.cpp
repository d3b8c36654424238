// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sqlite/sqlite_table_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fakes/permission_bits.h"
#include "platform/gbk.h"

namespace {

namespace fs = std::filesystem;
using gbk::G;
using platform::FieldEquals;
using platform::sqlite::SqliteTableStore;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "qinghe-sqlite-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.insert(e.path().filename().string());
        return out;
    }

private:
    std::string path_;
};

// A writing connection of its own, as another program would hold one.
class Writer {
public:
    explicit Writer(const std::string& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    }
    ~Writer() { sqlite3_close(db_); }
    int exec(const std::string& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK && err) last_ = err;
        sqlite3_free(err);
        return rc;
    }
    const std::string& lastError() const { return last_; }

private:
    sqlite3* db_ = nullptr;
    std::string last_;
};

void MakeDb(const std::string& file, const std::string& sql) {
    Writer w(file);
    EXPECT_EQ(w.exec(sql), SQLITE_OK) << w.lastError();
}

const std::string kSchema =
    "CREATE TABLE CharCodeTable(Character TEXT, ShortCode1 TEXT, ShortCode2 TEXT, ShortCode3 TEXT, FullCode TEXT);";

// U+4E57, GBK 81 5C: the trail byte is the ASCII backslash.
const std::string kBackslashChar = "乗";

// Records in rowid order. Duplicates, a trailing-space twin, a blob that holds
// the UTF-8 bytes of the key, case twins, a NUL inside a field.
const std::string kRecords =
    "INSERT INTO CharCodeTable VALUES('工','a','','','aaaa');"
    "INSERT INTO CharCodeTable VALUES(X'E4B8AD','blob','','','blob');"
    "INSERT INTO CharCodeTable VALUES('中 ','sp','','','sp');"
    "INSERT INTO CharCodeTable VALUES('中','k','kh','khk','khkk');"
    "INSERT INTO CharCodeTable VALUES('中','dup','','','dup');"
    "INSERT INTO CharCodeTable VALUES('" +
    kBackslashChar +
    "','','','','tuxv');"
    "INSERT INTO CharCodeTable VALUES('A','','','','upper');"
    "INSERT INTO CharCodeTable VALUES('a','','','','lower');"
    "INSERT INTO CharCodeTable VALUES('人','w','','w' || char(0) || 'z','wwww ');";

std::string StderrOf(const std::function<void()>& body) {
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

// ---- Lookups: the same answers with no index, a plain index, and a column
// declared case-insensitive with a case-insensitive index.

struct Layout {
    const char* name;
    std::string schema;
    friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

class Lookups : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        file_ = dir_ / "data.edb";
        MakeDb(file_, GetParam().schema + kRecords);
        ASSERT_TRUE(store_.open(file_));
    }
    TempDir dir_;
    std::string file_;
    SqliteTableStore store_;

    std::optional<std::string> lookUp(const std::string& key, int wanted = 5) {
        store_.goFirst();
        if (!store_.find(FieldEquals{1, key})) return std::nullopt;
        platform::FieldValue v = store_.readField(wanted);
        EXPECT_TRUE(v.ok);
        return v.text;
    }
};

TEST_P(Lookups, KeysInReverseRecordOrderWithinOneOpen) {
    ASSERT_EQ(static_cast<unsigned char>(G(kBackslashChar)[1]), 0x5C);
    const struct {
        std::string key;
        std::optional<std::string> fullCode;
    } cases[] = {
        {G("人"), "wwww "},  // last record; trailing space kept
        {"a", "lower"},      // case-sensitive despite a NOCASE column
        {"A", "upper"},
        {G(kBackslashChar), "tuxv"},                   // 0x5C trail byte survives both conversions
        {G("中"), "khkk"},                             // first of two records; the blob before it never matches
        {G("中 "), "sp"},                              // trailing space is part of the key
        {G("工"), "aaaa"},                             // first record, after lookups further down
        {G("木"), std::nullopt},                       // absent
        {"", std::nullopt},                            // empty key, no empty Character
        {"\x81", std::nullopt},                        // lone lead byte: not GBK
        {std::string("\xD6\xD0\0", 3), std::nullopt},  // NUL: no field read can hold one
    };
    for (const auto& c : cases) EXPECT_EQ(lookUp(c.key), c.fullCode) << gbk::ToUtf8(c.key);
}

TEST_P(Lookups, FieldsOfTheFoundRecordAsGbk) {
    ASSERT_TRUE(lookUp(G(kBackslashChar)));
    EXPECT_EQ(store_.readField(1).text, G(kBackslashChar));

    ASSERT_TRUE(lookUp(G("中")));
    const char* expected[] = {"k", "kh", "khk", "khkk"};
    for (int n = 2; n <= 5; ++n) {
        platform::FieldValue v = store_.readField(n);
        EXPECT_TRUE(v.ok);
        EXPECT_EQ(v.text, expected[n - 2]) << n;
    }
    EXPECT_EQ(store_.readField(1).text, G("中"));

    // Empty text is a value; a NUL ends the field.
    ASSERT_TRUE(lookUp(G("人")));
    platform::FieldValue empty = store_.readField(3);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(store_.readField(4).text, "w");

    for (int n : {0, -1, 6}) EXPECT_FALSE(store_.readField(n).ok) << n;
}

TEST_P(Lookups, FindStartsAtTheCurrentRecord) {
    // Just opened: the first record is current.
    EXPECT_EQ(store_.readField(5).text, "aaaa");

    ASSERT_TRUE(store_.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store_.readField(5).text, "khkk");
    // The current record is included.
    ASSERT_TRUE(store_.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store_.readField(5).text, "khkk");
    // Behind the current record: not found, and the current record stays.
    EXPECT_FALSE(store_.find(FieldEquals{1, G("工")}));
    EXPECT_EQ(store_.readField(2).text, "k");
    // Other fields are searched in record order too, from the current record on.
    ASSERT_TRUE(store_.find(FieldEquals{5, "dup"}));
    ASSERT_TRUE(store_.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store_.readField(5).text, "dup");
    EXPECT_FALSE(store_.find(FieldEquals{5, "aaaa"}));

    store_.goFirst();
    EXPECT_EQ(store_.readField(5).text, "aaaa");
    ASSERT_TRUE(store_.find(FieldEquals{5, "tuxv"}));
    EXPECT_EQ(store_.readField(1).text, G(kBackslashChar));
    store_.goFirst();
    ASSERT_TRUE(store_.find(FieldEquals{2, "w"}));
    EXPECT_EQ(store_.readField(1).text, G("人"));

    for (int field : {0, 6}) EXPECT_FALSE(store_.find(FieldEquals{field, "a"})) << field;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Lookups,
    testing::Values(Layout{"NoIndex", kSchema},
                    Layout{"Index", kSchema + "CREATE INDEX ByCharacter ON CharCodeTable(Character);"},
                    Layout{"NocaseIndex",
                           "CREATE TABLE CharCodeTable(Character TEXT COLLATE NOCASE, ShortCode1 TEXT, "
                           "ShortCode2 TEXT, ShortCode3 TEXT, FullCode TEXT);"
                           "CREATE INDEX ByCharacter ON CharCodeTable(Character COLLATE NOCASE);"}),
    [](const testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

TEST(SqliteTableStore, EmptyTableAndEmptyCharacter) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    MakeDb(file, kSchema);
    SqliteTableStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_FALSE(store.readField(1).ok);
    EXPECT_FALSE(store.find(FieldEquals{1, ""}));
    store.close();

    MakeDb(file, "INSERT INTO CharCodeTable VALUES('工','a','','','aaaa'), ('','','','','none');");
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.find(FieldEquals{1, ""}));
    EXPECT_EQ(store.readField(5).text, "none");
}

TEST(SqliteTableStore, FieldsThatAreNotTextAreBroken) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    // Columns without a declared type keep integers and reals as they are.
    MakeDb(file,
           "CREATE TABLE CharCodeTable(Character TEXT, a, b, c, d);"
           "INSERT INTO CharCodeTable VALUES('中', NULL, 5, 1.5, X'6161');");
    SqliteTableStore store;
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
    for (int n = 2; n <= 5; ++n) EXPECT_FALSE(store.readField(n).ok) << n;
    EXPECT_TRUE(store.readField(1).ok);
    store.close();

    // In a column with numeric affinity the key "12" would be converted and
    // equal the stored integer; a value that is not text never matches.
    TempDir other;
    const std::string numeric = other / "data.edb";
    MakeDb(numeric,
           "CREATE TABLE CharCodeTable(Character INTEGER, a TEXT, b TEXT, c TEXT, d TEXT);"
           "CREATE INDEX ByCharacter ON CharCodeTable(Character);"
           "INSERT INTO CharCodeTable VALUES(12, '', '', '', 'int');");
    ASSERT_TRUE(store.open(numeric));
    EXPECT_FALSE(store.find(FieldEquals{1, "12"}));
    EXPECT_FALSE(store.readField(1).ok);
}

// ---- Opening

TEST(SqliteTableStore, OpenFailsCleanly) {
    TempDir dir;
    const struct {
        const char* what;
        std::function<std::string()> make;  // returns the GBK path to open
    } cases[] = {
        {"empty path", [] { return std::string(); }},
        {"missing file", [&] { return dir / "missing.edb"; }},
        {"text file",
         [&] {
             std::ofstream(dir / "text.edb") << "Character,FullCode\n中,khkk\n";
             return dir / "text.edb";
         }},
        {"zero-length file",
         [&] {
             std::ofstream(dir / "zero.edb");
             return dir / "zero.edb";
         }},
        {"no table",
         [&] {
             MakeDb(dir / "other.edb", "CREATE TABLE Other(a TEXT, b TEXT, c TEXT, d TEXT, e TEXT);");
             return dir / "other.edb";
         }},
        {"four columns",
         [&] {
             MakeDb(dir / "four.edb",
                    "CREATE TABLE CharCodeTable(a TEXT, b TEXT, c TEXT, d TEXT);"
                    "INSERT INTO CharCodeTable VALUES('中','k','kh','khk');");
             return dir / "four.edb";
         }},
        {"view",
         [&] {
             MakeDb(dir / "view.edb",
                    "CREATE TABLE T(a TEXT, b TEXT, c TEXT, d TEXT, e TEXT);"
                    "CREATE VIEW CharCodeTable AS SELECT * FROM T;");
             return dir / "view.edb";
         }},
        {"without rowid",
         [&] {
             MakeDb(dir / "norowid.edb",
                    "CREATE TABLE CharCodeTable(a TEXT PRIMARY KEY, b TEXT, c TEXT, d TEXT, e TEXT) WITHOUT ROWID;");
             return dir / "norowid.edb";
         }},
        {"directory",
         [&] {
             fs::create_directory(dir / "folder.edb");
             return dir / "folder.edb";
         }},
        {"fifo",
         [&] {
             ::mkfifo((dir / "fifo.edb").c_str(), 0600);
             return dir / "fifo.edb";
         }},
        {"path not GBK", [&] { return dir / "\xFF\xFF.edb"; }},
    };
    for (const auto& c : cases) {
        const std::string path = c.make();
        SqliteTableStore store;
        bool opened = true;
        const std::string err = StderrOf([&] { opened = store.open(path); });
        EXPECT_FALSE(opened) << c.what;
        EXPECT_EQ(err, "") << c.what;
        EXPECT_EQ(store.openPath(), "") << c.what;
        EXPECT_FALSE(store.readField(1).ok) << c.what;
    }
    // A missing file is not created by the attempt.
    EXPECT_FALSE(fs::exists(dir / "missing.edb"));
}

TEST(SqliteTableStore, UnreadableFileFails) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    MakeDb(file, kSchema);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    const fakes::PermissionBitsApply asAnyone;
    ASSERT_TRUE(asAnyone.ok());
    SqliteTableStore store;
    EXPECT_FALSE(store.open(file));
}

TEST(SqliteTableStore, WalDatabaseInAReadOnlyFolder) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    MakeDb(file, "PRAGMA journal_mode=WAL;" + kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','khkk');");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    {
        const fakes::PermissionBitsApply asAnyone;
        ASSERT_TRUE(asAnyone.ok());
        SqliteTableStore store;
        ASSERT_TRUE(store.open(file));
        ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
        EXPECT_EQ(store.readField(5).text, "khkk");
    }
    ::chmod(dir.path().c_str(), 0755);  // so the folder can be removed
}

TEST(SqliteTableStore, SameFileTwiceFailsAndADifferentOneReplaces) {
    TempDir dir;
    const std::string a = dir / "a.edb", b = dir / "b.edb";
    MakeDb(a, kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','from a');");
    MakeDb(b, kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','from b');");
    ASSERT_EQ(::link(a.c_str(), (dir / "link.edb").c_str()), 0);

    SqliteTableStore store;
    ASSERT_TRUE(store.open(a));
    for (const std::string& same : {a, dir.path() + "/./a.edb", dir / "link.edb"}) {
        EXPECT_FALSE(store.open(same)) << same;
        EXPECT_EQ(store.openPath(), a);
    }
    ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store.readField(5).text, "from a");

    ASSERT_TRUE(store.open(b));
    EXPECT_EQ(store.openPath(), b);
    EXPECT_EQ(store.readField(5).text, "from b");  // the new table starts at its first record

    // A failed open of another file leaves the current table in place.
    EXPECT_FALSE(store.open(dir / "missing.edb"));
    EXPECT_EQ(store.openPath(), b);
    EXPECT_EQ(store.readField(5).text, "from b");

    store.close();
    EXPECT_EQ(store.openPath(), "");
    EXPECT_FALSE(store.readField(5).ok);
    EXPECT_FALSE(store.find(FieldEquals{1, G("中")}));
    store.goFirst();
    store.close();
    EXPECT_TRUE(store.open(a));  // closed files open again
}

TEST(SqliteTableStore, RelativeGbkPathIsMadeAbsolute) {
    TempDir dir;
    fs::create_directory(dir / "数据");
    MakeDb(dir / "数据/data.edb", kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','khkk');");

    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    SqliteTableStore store;
    const bool opened = store.open(G("数据/data.edb"));
    fs::current_path(before);

    ASSERT_TRUE(opened);
    EXPECT_EQ(store.openPath(), G(dir / "数据/data.edb"));
    // The file stays found after the working folder changes.
    ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store.readField(5).text, "khkk");
}

TEST(SqliteTableStore, EachOpenSeesTheFileAsItIsNow) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    MakeDb(file, kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','old');");
    SqliteTableStore store;
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store.readField(5).text, "old");
    store.close();

    MakeDb(dir / "new.edb", kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','new');");
    fs::rename(dir / "new.edb", file);
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store.readField(5).text, "new");
}

// Whether this process has the file open (a kept connection holds it).
bool HoldsFile(const std::string& file) {
    const std::string target = fs::weakly_canonical(file).string();
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string link = fs::read_symlink(e.path(), ec).string();
        if (!ec && (link == target || link == target + " (deleted)")) return true;
    }
    return false;
}

// A file left alone for a while lets a closed table's connection serve the next
// open; any change of the file between two visits ends that, and the next visit
// reads the file as it is then.
TEST(SqliteTableStore, AKeptConnectionNeverHidesAChange) {
    const auto table = [](const std::string& mode, const char* full) {
        return "PRAGMA journal_mode=" + mode + ";" + kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','" +
               full + "');";
    };
    struct Fixture {
        std::string mode;
        TempDir dir;
        std::string file;
        std::unique_ptr<Writer> writer;
    };
    const struct {
        const char* what;
        std::function<void(Fixture&)> change;
        const char* after;  // the full code the next visit reads; null: the open fails
    } cases[] = {
        {"unchanged", [](Fixture&) {}, "old"},
        {"replaced by a rename",
         [&](Fixture& f) {
             MakeDb(f.file + ".new", table(f.mode, "new"));
             fs::rename(f.file + ".new", f.file);
         },
         "new"},
        {"rewritten in place at the same size",
         [&](Fixture& f) {
             MakeDb(f.file + ".new", table(f.mode, "new"));
             ASSERT_EQ(fs::file_size(f.file + ".new"), fs::file_size(f.file));
             std::ifstream in(f.file + ".new", std::ios::binary);
             std::ofstream(f.file, std::ios::binary | std::ios::in | std::ios::out) << in.rdbuf();
         },
         "new"},
        {"changed by a writer that has gone",
         [](Fixture& f) { Writer(f.file).exec("UPDATE CharCodeTable SET FullCode = 'new'"); },
         "new"},
        // In WAL mode the change lives only in the -wal: the main file keeps its size and times.
        {"changed by a writer still at work",
         [](Fixture& f) {
             f.writer = std::make_unique<Writer>(f.file);
             ASSERT_EQ(f.writer->exec("PRAGMA wal_autocheckpoint=0; UPDATE CharCodeTable SET FullCode = 'new';"),
                       SQLITE_OK);
         },
         "new"},
        {"removed", [](Fixture& f) { fs::remove(f.file); }, nullptr},
    };
    std::vector<std::unique_ptr<Fixture>> fixtures;
    for (const std::string mode : {"DELETE", "WAL"}) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            auto f = std::make_unique<Fixture>();
            f->mode = mode;
            f->file = f->dir / "data.edb";
            MakeDb(f->file, table(mode, "old"));
            fixtures.push_back(std::move(f));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));  // past the file system's time step

    for (size_t n = 0; n < fixtures.size(); ++n) {
        const auto& c = cases[n % std::size(cases)];
        Fixture& f = *fixtures[n];
        const std::string what = f.mode + ", " + c.what;
        SqliteTableStore store;
        ASSERT_TRUE(store.open(f.file)) << what;
        ASSERT_TRUE(store.find(FieldEquals{1, G("中")})) << what;
        EXPECT_EQ(store.readField(5).text, "old") << what;
        store.close();
        EXPECT_TRUE(HoldsFile(f.file)) << what << ": the connection is kept";

        c.change(f);
        if (!c.after) {
            EXPECT_FALSE(store.open(f.file)) << what;
            EXPECT_FALSE(HoldsFile(f.file)) << what << ": the kept connection let go";
            continue;
        }
        ASSERT_TRUE(store.open(f.file)) << what;
        ASSERT_TRUE(store.find(FieldEquals{1, G("中")})) << what;
        EXPECT_EQ(store.readField(5).text, c.after) << what;
        store.close();
    }
}

// ---- Why a table cannot be used: the qinghe.table logging category

std::vector<std::string>* g_tableLog = nullptr;

// The category's messages while body runs, switched on as QT_LOGGING_RULES would.
std::vector<std::string> TableLog(const char* rules, const std::function<void()>& body) {
    std::vector<std::string> log;
    g_tableLog = &log;
    QLoggingCategory::setFilterRules(QString::fromUtf8(rules));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& where, const QString& text) {
            if (g_tableLog && where.category && std::string(where.category) == "qinghe.table")
                g_tableLog->push_back(text.toStdString());
        });
    body();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    g_tableLog = nullptr;
    return log;
}

TEST(SqliteTableStore, ALogSaysWhichFileAndWhyWhenSwitchedOn) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"not a database", [&] { std::ofstream(file, std::ios::trunc) << "garbage"; }, "file is not a database"},
        {"no table", [&] { MakeDb(file, "CREATE TABLE Other(a TEXT);"); }, "no such table: CharCodeTable"},
        {"four columns",
         [&] { MakeDb(file, "CREATE TABLE CharCodeTable(a TEXT, b TEXT, c TEXT, d TEXT);"); },
         "CharCodeTable has 4 columns"},
        {"missing", [] {}, "No such file or directory"},
    };
    for (const auto& c : cases) {
        fs::remove(file);
        c.make();
        SqliteTableStore store;
        EXPECT_TRUE(TableLog("", [&] { EXPECT_FALSE(store.open(file)); }).empty()) << c.what << ": off by default";
        const auto log = TableLog("qinghe.table=true", [&] { EXPECT_FALSE(store.open(file)); });
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_NE(log[0].find(file), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];
    }

    // Reads: a damaged record, and a file cut short after it was opened.
    fs::remove(file);
    MakeDb(file, kSchema + "INSERT INTO CharCodeTable VALUES('中','','','',NULL);");
    SqliteTableStore store;
    auto log = TableLog("qinghe.*=true", [&] {
        ASSERT_TRUE(store.open(file));
        ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
        EXPECT_FALSE(store.readField(5).ok);
        fs::resize_file(file, 4096);  // the table's records lived on the second page
        store.goFirst();
        EXPECT_FALSE(store.find(FieldEquals{1, G("中")}));
    });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("field 5 of the record with rowid 1 is NULL, not text"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(file), std::string::npos) << log[1];
    EXPECT_NE(log[1].find("malformed"), std::string::npos) << log[1];
}

// ---- Locks and side files

double SecondsOf(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(SqliteTableStore, ExclusiveLockMakesOpenAndFindFailQuickly) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    MakeDb(file, kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','khkk');");
    Writer writer(file);
    SqliteTableStore store;

    ASSERT_EQ(writer.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    bool opened = true;
    EXPECT_LT(SecondsOf([&] { opened = store.open(file); }), 1.0);
    EXPECT_FALSE(opened);
    ASSERT_EQ(writer.exec("ROLLBACK"), SQLITE_OK);

    ASSERT_TRUE(store.open(file));
    ASSERT_EQ(writer.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    bool found = true;
    EXPECT_LT(SecondsOf([&] { found = store.find(FieldEquals{1, G("中")}); }), 1.0);
    EXPECT_FALSE(found);
    EXPECT_FALSE(store.readField(5).ok);
    ASSERT_EQ(writer.exec("ROLLBACK"), SQLITE_OK);
    EXPECT_TRUE(store.find(FieldEquals{1, G("中")}));
}

TEST(SqliteTableStore, NoLockIsHeldBetweenCalls) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    MakeDb(file, kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','khkk');");
    SqliteTableStore store;
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store.readField(5).text, "khkk");
    store.goFirst();
    EXPECT_EQ(store.readField(5).text, "khkk");

    // The writer has no busy timeout: any lock the store kept would fail this.
    Writer writer(file);
    EXPECT_EQ(writer.exec("BEGIN EXCLUSIVE; UPDATE CharCodeTable SET FullCode = 'new'; COMMIT;"), SQLITE_OK)
        << writer.lastError();
    ASSERT_TRUE(store.find(FieldEquals{1, G("中")}));
    EXPECT_EQ(store.readField(5).text, "new");
}

TEST(SqliteTableStore, LeavesNoSideFiles) {
    for (const char* mode : {"DELETE", "WAL"}) {
        TempDir dir;
        const std::string file = dir / "data.edb";
        MakeDb(file,
               std::string("PRAGMA journal_mode=") + mode + ";" + kSchema +
                   "INSERT INTO CharCodeTable VALUES('中','k','kh','khk','khkk');");
        ASSERT_EQ(dir.names(), std::set<std::string>{"data.edb"}) << mode;

        SqliteTableStore store;
        ASSERT_TRUE(store.open(file)) << mode;
        store.goFirst();
        ASSERT_TRUE(store.find(FieldEquals{1, G("中")})) << mode;
        EXPECT_EQ(store.readField(5).text, "khkk") << mode;
        EXPECT_FALSE(store.find(FieldEquals{1, G("木")})) << mode;
        EXPECT_EQ(dir.names(), std::set<std::string>{"data.edb"}) << mode;
        store.close();
        EXPECT_EQ(dir.names(), std::set<std::string>{"data.edb"}) << mode;
    }
}

TEST(SqliteTableStore, WalDatabaseWithALiveWriter) {
    TempDir dir;
    const std::string file = dir / "data.edb";
    MakeDb(file, "PRAGMA journal_mode=WAL;" + kSchema + "INSERT INTO CharCodeTable VALUES('中','','','','khkk');");

    // The writer's new record lives only in the -wal file so far.
    Writer writer(file);
    ASSERT_EQ(writer.exec("PRAGMA wal_autocheckpoint=0; INSERT INTO CharCodeTable VALUES('木','','','','ssss');"),
              SQLITE_OK);
    ASSERT_TRUE(fs::exists(file + "-wal"));

    SqliteTableStore store;
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.find(FieldEquals{1, G("木")}));
    EXPECT_EQ(store.readField(5).text, "ssss");

    // In WAL mode a writer's transaction does not block readers.
    ASSERT_EQ(writer.exec("BEGIN EXCLUSIVE; INSERT INTO CharCodeTable VALUES('人','','','','wwww');"), SQLITE_OK);
    store.goFirst();
    EXPECT_TRUE(store.find(FieldEquals{1, G("中")}));
    EXPECT_FALSE(store.find(FieldEquals{1, G("人")}));  // not committed yet
    ASSERT_EQ(writer.exec("COMMIT"), SQLITE_OK);
    store.goFirst();
    EXPECT_TRUE(store.find(FieldEquals{1, G("人")}));
}

}  // namespace
