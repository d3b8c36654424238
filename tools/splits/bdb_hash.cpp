// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/bdb_hash.h"

#include <cstdint>

#include "tools/splits/sources.h"

namespace splits {
namespace {

constexpr uint32_t kHashMagic = 0x061561;
constexpr size_t kPageHeader = 26;  // lsn 8, pgno 4, prev 4, next 4, entries 2, hf_offset 2, level 1, type 1
constexpr uint8_t kHashUnsorted = 2, kHash = 13, kOverflow = 7;
constexpr uint8_t kKeyData = 1, kDuplicate = 2, kOffPage = 3;

class Reader {
public:
    Reader(const std::string& bytes, bool big) : b_(bytes), big_(big) {}
    uint32_t U32(size_t at) const {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<uint8_t>(b_[at + (big_ ? i : 3 - i)]);
            v = (v << 8) | byte;
        }
        return v;
    }
    uint16_t U16(size_t at) const {
        const auto a = static_cast<uint8_t>(b_[at]), c = static_cast<uint8_t>(b_[at + 1]);
        return static_cast<uint16_t>(big_ ? (a << 8) | c : (c << 8) | a);
    }

private:
    const std::string& b_;
    bool big_;
};

}  // namespace

bool ReadHashDatabase(const std::string& bytes, KeyValues* out, std::string* error) {
    out->clear();
    if (bytes.size() < 512) {
        *error = "too short for a hash database";
        return false;
    }
    bool big = true;
    if (Reader(bytes, true).U32(12) != kHashMagic) {
        big = false;
        if (Reader(bytes, false).U32(12) != kHashMagic) {
            *error = "not a hash database (bad magic number)";
            return false;
        }
    }
    const Reader r(bytes, big);
    const size_t pageSize = r.U32(20);
    if (pageSize < 512 || pageSize > 65536 || bytes.size() % pageSize != 0) {
        *error = "bad page size";
        return false;
    }
    const size_t pages = bytes.size() / pageSize;

    // Follows an overflow chain from page pgno until len bytes are collected.
    auto overflow = [&](uint32_t pgno, uint32_t len, std::string* item) {
        item->clear();
        for (size_t guard = 0; pgno != 0 && item->size() < len && guard < pages; ++guard) {
            if (pgno >= pages) return false;
            const size_t base = pgno * pageSize;
            if (static_cast<uint8_t>(bytes[base + 25]) != kOverflow) return false;
            const size_t onPage = r.U16(base + 22);
            if (onPage > pageSize - kPageHeader) return false;
            item->append(bytes, base + kPageHeader, onPage);
            pgno = r.U32(base + 16);
        }
        if (item->size() < len) return false;
        item->resize(len);
        return true;
    };

    for (size_t p = 1; p < pages; ++p) {
        const size_t base = p * pageSize;
        const auto type = static_cast<uint8_t>(bytes[base + 25]);
        if (type != kHashUnsorted && type != kHash) continue;
        const size_t entries = r.U16(base + 20);
        if (kPageHeader + 2 * entries > pageSize) {
            *error = "bad entry count on page " + std::to_string(p);
            return false;
        }
        std::vector<std::string> items;
        size_t end = pageSize;
        for (size_t i = 0; i < entries; ++i) {
            const size_t off = r.U16(base + kPageHeader + 2 * i);
            if (off >= end || off < kPageHeader + 2 * entries) {
                *error = "bad item offset on page " + std::to_string(p);
                return false;
            }
            const uint8_t kind = static_cast<uint8_t>(bytes[base + off]);
            std::string item;
            if (kind == kKeyData) {
                item.assign(bytes, base + off + 1, end - off - 1);
            } else if (kind == kOffPage) {
                if (off + 12 > end || !overflow(r.U32(base + off + 4), r.U32(base + off + 8), &item)) {
                    *error = "broken overflow chain from page " + std::to_string(p);
                    return false;
                }
            } else if (kind == kDuplicate) {
                // Several data items for one key: len, data, len; the first one is enough here.
                const size_t len = r.U16(base + off + 1);
                if (off + 3 + len <= end) item.assign(bytes, base + off + 3, len);
            }
            items.push_back(std::move(item));
            end = off;
        }
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            out->emplace_back(std::move(items[i]), std::move(items[i + 1]));
    }
    return true;
}

bool ReadHashDatabaseFile(const std::string& path, KeyValues* out, std::string* error) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    if (!ReadHashDatabase(bytes, out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace splits
