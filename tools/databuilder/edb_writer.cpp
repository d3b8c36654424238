// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/databuilder/edb_writer.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace databuilder {

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = std::string(sql) + ": " + (message ? message : "failed");
    sqlite3_free(message);
    return false;
}

bool Fill(sqlite3* db, const CodeTable& table, std::string& error) {
    // The page size must be set before the first table exists; without a journal
    // the file holds nothing but the pages themselves.
    if (!Exec(db,
              "PRAGMA page_size=4096; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
              "PRAGMA encoding='UTF-8';"
              "CREATE TABLE CharCodeTable (Character TEXT, ShortCode1 TEXT, ShortCode2 TEXT,"
              " ShortCode3 TEXT, FullCode TEXT);"
              "BEGIN;",
              error))
        return false;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO CharCodeTable VALUES (?1, ?2, ?3, ?4, ?5)", -1, &raw, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> insert(raw);
    for (const CharRecord& r : table.records) {
        const std::string* fields[] = {&r.utf8, &r.shortCode1, &r.shortCode2, &r.shortCode3, &r.fullCode};
        for (int i = 0; i < 5; ++i) {
            // Empty short codes are stored as empty texts, never NULL.
            sqlite3_bind_text(
                insert.get(), i + 1, fields[i]->c_str(), static_cast<int>(fields[i]->size()), SQLITE_STATIC);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return false;
        }
        sqlite3_reset(insert.get());
    }
    insert.reset();
    return Exec(db, "COMMIT; CREATE INDEX CharCodeTable_Character ON CharCodeTable(Character); VACUUM;", error);
}

}  // namespace

bool WriteCodeTable(const CodeTable& table, const std::string& path, std::string& error) {
    const std::string temp = path + ".part";
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) {
        error = "cannot create " + temp + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory");
        return false;
    }
    if (!Fill(db.get(), table, error)) {
        db.reset();
        std::filesystem::remove(temp, ec);
        return false;
    }
    if (sqlite3_close(db.release()) != SQLITE_OK) {
        error = "cannot close " + temp;
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace databuilder
