// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sqlite/sqlite_table_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/gbk.h"
#include "platform/sqlite/readonly_vfs.h"

namespace platform::sqlite {

namespace {

// Off unless switched on (QT_LOGGING_RULES="qinghe.table=true"): the program
// shows its own message; this says which file and why.
Q_LOGGING_CATEGORY(lcTable, "qinghe.table", QtWarningMsg)

void logWhy(const std::string& utf8Path, const char* step, const std::string& reason) {
    qCInfo(lcTable).noquote().nospace() << step << " \"" << QString::fromStdString(utf8Path)
                                        << "\": " << QString::fromStdString(reason);
}

std::string errnoText(int error) { return std::generic_category().message(error); }

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// One field of the current record as it came out of the file.
struct Cell {
    int type = SQLITE_NULL;
    std::string bytes;  // UTF-8, only for SQLITE_TEXT
};

constexpr char kTable[] = "\"CharCodeTable\"";

std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// SQLite matches identifiers without regard to ASCII case.
bool sameIdentifier(const char* a, const char* b) {
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c | 0x20 : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The file name goes into a URI so that the open options travel with it;
// everything but unreserved characters and '/' is percent-encoded.
std::string fileUri(const std::string& absolutePath, bool immutable) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0x0F];
        }
    }
    uri += "?mode=ro";
    if (immutable) uri += "&immutable=1";
    return uri;
}

// What the store learns about the file before SQLite sees it. Two visits that
// find the same state see the same file with the same content.
struct FileCheck {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool walMode = false;
    bool walPresent = false;  // only looked for in WAL mode
    // Both times lie well before the check. A change within the file system's
    // time step (up to 2 s on some) could keep the times; a settled file's next
    // change cannot.
    bool settled = false;

    bool sameFile(const FileCheck& o) const { return device == o.device && inode == o.inode; }
    bool sameState(const FileCheck& o) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return sameFile(o) && size == o.size && same(modified, o.modified) && same(changed, o.changed) &&
               walMode == o.walMode && walPresent == o.walPresent;
    }
};

// A regular file we may read. O_NONBLOCK keeps a FIFO of that name from
// blocking the open.
bool checkFile(const std::string& absolutePath, FileCheck& out, std::string& why) {
    const int fd = ::open(absolutePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = errnoText(errno);
        return false;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = errnoText(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        ::close(fd);
        return false;
    }
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.modified = st.st_mtim;
    out.changed = st.st_ctim;
    const auto longBefore = [&now](const timespec& t) {
        constexpr long long kTimeStepNs = 2'000'000'000;
        return (now.tv_sec - t.tv_sec) * 1'000'000'000LL + (now.tv_nsec - t.tv_nsec) > kTimeStepNs;
    };
    out.settled = longBefore(st.st_mtim) && longBefore(st.st_ctim);
    // Header bytes 18 and 19 are the write and read format versions; 2 means WAL,
    // and SQLite goes the WAL way when either says so.
    unsigned char header[20] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    out.walMode = got == static_cast<ssize_t>(sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0 &&
                  (header[18] == 2 || header[19] == 2);
    if (out.walMode) {
        const std::string wal = absolutePath + "-wal";
        out.walPresent = !(::access(wal.c_str(), F_OK) != 0 && errno == ENOENT);
    }
    return true;
}

}  // namespace

struct SqliteTableStore::Table {
    DbPtr db;  // first member: destroyed after the statements
    StatementPtr first;
    std::vector<StatementPtr> finds;  // by field number - 1; field 1 at open, others on first use
    std::string rowid;                // the name that reaches the rowid in this table
    std::vector<std::string> columns;
    std::string gbkPath;
    std::string utf8Path;  // absolute, for the log
    FileCheck file;
    bool immutable = false;

    std::string error() const { return sqlite3_errmsg(db.get()); }

    // A connection that sees every change of the file by itself, or one that is
    // told nothing can change: either may serve a later visit of the same state.
    bool reusable() const { return file.settled && (immutable || !file.walMode); }

    // Current record: the first one (whatever its rowid), or the record `current`.
    bool atFirst = true;
    sqlite3_int64 current = 0;
    bool loaded = false;  // `row` holds the current record
    std::vector<Cell> row;

    bool prepare(const std::string& sql, StatementPtr& out) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(
            db.get(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        out.reset(s);
        return rc == SQLITE_OK && s;
    }

    // The first matching record at or after ?2. COLLATE BINARY and the typeof
    // test keep a declared collation or a stored non-text value from changing
    // what equals the key; an index on the column with the default collation
    // still serves the query.
    sqlite3_stmt* findStatement(int field) {
        StatementPtr& s = finds[static_cast<size_t>(field - 1)];
        if (!s) {
            const std::string col = quoteName(columns[static_cast<size_t>(field - 1)]);
            const std::string sql = "SELECT " + rowid + ", * FROM " + kTable + " WHERE " + col +
                                    " = ?1 COLLATE BINARY AND typeof(" + col + ") = 'text' AND " + rowid +
                                    " >= ?2 ORDER BY " + rowid + " LIMIT 1";
            if (!prepare(sql, s)) return nullptr;
        }
        return s.get();
    }

    void load(sqlite3_stmt* s) {
        current = sqlite3_column_int64(s, 0);
        row.resize(columns.size());
        for (size_t i = 0; i < row.size(); ++i) {
            const int col = static_cast<int>(i) + 1;
            Cell& cell = row[i];
            cell.type = sqlite3_column_type(s, col);
            if (cell.type == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
                cell.bytes.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, col)));
            } else {
                cell.bytes.clear();
            }
        }
        loaded = true;
    }
};

SqliteTableStore::SqliteTableStore() = default;
SqliteTableStore::~SqliteTableStore() = default;

bool SqliteTableStore::open(const std::string& path) {
    // Every open uses up the kept connection: it serves this visit, or none.
    std::unique_ptr<Table> kept = std::move(kept_);
    if (path.empty()) {
        logWhy("", "open", "no path given");
        return false;
    }
    std::string utf8;
    if (!gbk::ToUtf8Strict(path, utf8) || utf8.find('\0') != std::string::npos) {
        logWhy(gbk::ToUtf8(path), "open", "the path is not a GBK text without NUL");
        return false;
    }

    auto table = std::make_unique<Table>();
    std::string absolute;
    if (utf8.front() == '/') {
        absolute = utf8;
        table->gbkPath = path;
    } else {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).native();
        if (ec || cwd.empty()) {
            logWhy(utf8, "open", "the working folder is unknown: " + ec.message());
            return false;
        }
        if (cwd.back() != '/') cwd += '/';
        absolute = cwd + utf8;
        table->gbkPath = gbk::FromUtf8(cwd) + path;
    }
    table->utf8Path = absolute;

    std::string why;
    if (!checkFile(absolute, table->file, why)) {
        logWhy(absolute, "open", why);
        return false;
    }
    if (table_ && table_->file.sameFile(table->file)) {
        logWhy(absolute, "open", "this file is open already");
        return false;
    }

    // The last visit's connection, when the file is still the one it read: same
    // file, size and times, and no -wal come or gone. Anything else is opened
    // afresh, so each visit sees the file as it is now.
    if (kept && kept->file.sameState(table->file)) {
        kept->gbkPath = std::move(table->gbkPath);
        kept->utf8Path = std::move(table->utf8Path);
        kept->atFirst = true;
        kept->loaded = false;
        table_ = std::move(kept);
        return true;
    }
    kept.reset();

    // A read-only connection to a WAL table would create -wal and -shm beside
    // it and never remove them. When no -wal exists no writer has the file open
    // and every committed page is in the main file, so it is read as
    // immutable: no side files, no locks, and it also works in a read-only
    // folder. With a -wal present the read-only VFS sees its commits without
    // creating a -shm.
    table->immutable = table->file.walMode && !table->file.walPresent;

    sqlite3* raw = nullptr;
    const char* vfs = readonly_vfs::Register();
    if (!vfs) {
        logWhy(absolute, "open", "SQLite has no file system layer to read through");
        return false;
    }
    const int rc = sqlite3_open_v2(fileUri(absolute, table->immutable).c_str(),
                                   &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   vfs);
    table->db.reset(raw);
    if (rc != SQLITE_OK) {
        logWhy(absolute, "open", raw ? table->error() : sqlite3_errstr(rc));
        return false;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    // Opening is lazy: preparing the first statement reads the schema, which is
    // where a file that is not a database, a missing table or a lock shows up.
    // A column called "rowid" hides the rowid under that name; the aliases
    // reach it then.
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        const std::string sql = std::string("SELECT ") + name + ", * FROM " + kTable + " ORDER BY " + name + " LIMIT 1";
        if (!table->prepare(sql, table->first)) {
            logWhy(absolute, "open", table->error());
            return false;
        }
        const int count = sqlite3_column_count(table->first.get());
        bool hidden = false;
        for (int i = 1; i < count && !hidden; ++i) {
            const char* column = sqlite3_column_name(table->first.get(), i);
            hidden = column && sameIdentifier(column, name);
        }
        if (!hidden) {
            table->rowid = name;
            break;
        }
    }
    if (table->rowid.empty()) {
        logWhy(absolute, "open", "columns named rowid, _rowid_ and oid hide the record order of CharCodeTable");
        return false;
    }
    // A view answers to "rowid" too, but has no record order.
    {
        StatementPtr kind;
        if (!table->prepare(
                "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'CharCodeTable' COLLATE NOCASE", kind)) {
            logWhy(absolute, "open", table->error());
            return false;
        }
        const int step = sqlite3_step(kind.get());
        if (step != SQLITE_ROW) {
            logWhy(absolute, "open", step == SQLITE_DONE ? "CharCodeTable is a view, not a table" : table->error());
            return false;
        }
    }

    const int count = sqlite3_column_count(table->first.get()) - 1;
    if (count < 5) {
        logWhy(absolute, "open", "CharCodeTable has " + std::to_string(count) + " columns, not the five fields");
        return false;
    }
    for (int i = 1; i <= count; ++i) {
        const char* column = sqlite3_column_name(table->first.get(), i);
        if (!column) {
            logWhy(absolute, "open", "column " + std::to_string(i) + " of CharCodeTable has no name");
            return false;
        }
        table->columns.emplace_back(column);
    }
    table->finds.resize(table->columns.size());
    if (!table->findStatement(1)) {
        logWhy(absolute, "open", table->error());
        return false;
    }

    table_ = std::move(table);
    return true;
}

void SqliteTableStore::close() {
    if (table_ && table_->reusable()) kept_ = std::move(table_);
    table_.reset();
}

void SqliteTableStore::goFirst() {
    if (!table_) return;
    table_->atFirst = true;
    table_->loaded = false;
}

bool SqliteTableStore::find(const platform::FieldEquals& condition) {
    if (!table_) return false;
    Table& t = *table_;
    if (condition.field < 1 || static_cast<size_t>(condition.field) > t.columns.size()) return false;
    // A field read stops at its first NUL, so a key holding one equals nothing.
    if (condition.value.find('\0') != std::string::npos) return false;
    std::string key;
    if (!gbk::ToUtf8Strict(condition.value, key)) return false;

    sqlite3_stmt* s = t.findStatement(condition.field);
    if (!s) {
        logWhy(t.utf8Path, "find in", t.error());
        return false;
    }
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, t.atFirst ? std::numeric_limits<sqlite3_int64>::min() : t.current);
    const int step = sqlite3_step(s);
    const bool found = step == SQLITE_ROW;
    if (step != SQLITE_ROW && step != SQLITE_DONE) logWhy(t.utf8Path, "find in", t.error());
    if (found) {
        t.load(s);
        t.atFirst = false;
    }
    // Resetting ends the read at once, so no lock is held between calls.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return found;
}

platform::FieldValue SqliteTableStore::readField(int number) {
    if (!table_) return {};
    Table& t = *table_;
    if (number < 1 || static_cast<size_t>(number) > t.columns.size()) return {};
    if (!t.loaded) {
        // Only the first record is ever current without having been read.
        sqlite3_stmt* s = t.first.get();
        const int step = sqlite3_step(s);
        if (step == SQLITE_ROW) t.load(s);
        sqlite3_reset(s);
        if (step != SQLITE_ROW) {
            logWhy(t.utf8Path, "read", step == SQLITE_DONE ? "CharCodeTable has no records" : t.error());
            return {};
        }
    }
    const Cell& cell = t.row[static_cast<size_t>(number - 1)];
    if (cell.type != SQLITE_TEXT) {
        static const char* const kTypes[] = {"", "an integer", "a real number", "", "a blob", "NULL"};
        logWhy(t.utf8Path,
               "read",
               "field " + std::to_string(number) + " of the record with rowid " + std::to_string(t.current) + " is " +
                   kTypes[cell.type >= 1 && cell.type <= 5 ? cell.type : 5] + ", not text");
        return {};
    }
    const size_t nul = cell.bytes.find('\0');
    return {true,
            gbk::FromUtf8(nul == std::string::npos ? std::string_view(cell.bytes)
                                                   : std::string_view(cell.bytes).substr(0, nul))};
}

std::string SqliteTableStore::openPath() const { return table_ ? table_->gbkPath : std::string(); }

}  // namespace platform::sqlite
