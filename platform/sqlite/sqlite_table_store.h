// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character-code table read from an SQLite 3 file (data.edb).
//
// The file holds a table `CharCodeTable` whose columns 1..5 are the record
// fields (Character, ShortCode1, ShortCode2, ShortCode3, FullCode); record
// order is ascending rowid. Texts are UTF-8 in the file and GBK towards the
// program.
//
// The store never writes: the file is opened read-only, is never created, and
// no journal, -wal or -shm file is left beside it. A file locked by a writer
// makes open or find fail after a short busy timeout instead of hanging.
//
// Each open sees the file as it is at that moment. A closed table's connection
// is kept for the next open and serves it only when the file is still the same
// file in the same state (device, inode, size, modification and change times,
// no -wal come or gone) and had been left alone for a while before; any other
// open reads the file afresh. A failed open lets the kept connection go.
//
// Failures are told, with the file and the reason, on the logging category
// "qinghe.table" (off unless switched on, e.g. QT_LOGGING_RULES="qinghe.table=true").
//
// Open while a table is open: the same file (same device and inode, however
// the path is spelled) fails and the open table stays current. A different
// file replaces the open one if it opens successfully; if it fails, the open
// table stays current.
//
// Keys are matched against the stored UTF-8 text byte for byte (no collation,
// no type conversion; values that are not text never match). That is what a
// record-by-record comparison of the GBK field texts gives for every stored
// text that is well-formed UTF-8 of GBK characters without a NUL byte;
// anything else is a broken data file.
#include <memory>
#include <string>

#include "platform/table_store.h"

namespace platform::sqlite {

class SqliteTableStore final : public platform::TableStore {
public:
    // How long an open or a find waits for another connection's lock.
    static constexpr int kBusyTimeoutMs = 200;

    SqliteTableStore();
    ~SqliteTableStore() override;
    SqliteTableStore(const SqliteTableStore&) = delete;
    SqliteTableStore& operator=(const SqliteTableStore&) = delete;

    bool open(const std::string& path) override;
    void close() override;
    void goFirst() override;
    bool find(const platform::FieldEquals& condition) override;
    platform::FieldValue readField(int number) override;
    std::string openPath() const override;

private:
    struct Table;
    std::unique_ptr<Table> table_;
    std::unique_ptr<Table> kept_;  // the closed table, for the next open of the same file
};

}  // namespace platform::sqlite
