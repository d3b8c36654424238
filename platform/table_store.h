// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table store that holds the character-code table: one current table,
// one current record, fields read by number. The SQLite adapter implements it
// (platform/sqlite); tests use an in-memory fake.
#include <string>

namespace platform {

// The one condition the program asks for: field `field` equals `value` byte for byte.
struct FieldEquals {
    int field;
    std::string value;  // GBK
};

struct FieldValue {
    bool ok = false;   // false: the field is missing, NULL or not text (a broken data file)
    std::string text;  // GBK, up to the first NUL byte
};

class TableStore {
public:
    virtual ~TableStore() = default;
    virtual bool open(const std::string& path) = 0;  // GBK path; false without a message
    virtual void close() = 0;
    virtual void goFirst() = 0;
    // From the current record (included) on, in record order; on success the match is current.
    virtual bool find(const FieldEquals& condition) = 0;
    virtual FieldValue readField(int number) = 0;
    virtual std::string openPath() const = 0;  // GBK absolute path of the current table, or empty
};

}  // namespace platform
