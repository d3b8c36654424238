// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite table store opening arbitrary bytes written as a data.edb file.
//
// Input: the file's bytes, then (from the end, FuzzedDataProvider) a flag byte
// and a two-byte key. The seeds are small real databases with three bytes
// appended. Whatever the file holds, open either fails or gives a table whose
// reads answer without crashing, and the folder holds nothing new afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/sqlite/sqlite_table_store.h"

namespace {

std::string g_dir;

// Names in the folder besides the table itself.
std::string sideFiles(const std::string& dir) {
    std::string names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name = e->d_name;
            if (name != "." && name != ".." && name != "data.edb") names.append(name).append(" ");
        }
        ::closedir(d);
    }
    return names;
}

void removeDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qinghe-fuzz-edb-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    g_dir = pattern;
    std::atexit(removeDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const auto flags = in.ConsumeIntegral<uint8_t>();
    const auto keyBits = in.ConsumeIntegral<uint16_t>();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const std::string key{static_cast<char>(keyBits >> 8), static_cast<char>(keyBits & 0xFF)};

    const std::string path = g_dir + "/data.edb";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FUZZ_CHECK(fd >= 0);
        FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    {
        platform::sqlite::SqliteTableStore store;
        if (store.open(path)) {
            FUZZ_CHECK(store.openPath() == path);
            // The same file again is refused and the open one stays.
            FUZZ_CHECK(!store.open(path));
            FUZZ_CHECK(store.openPath() == path);
            store.goFirst();
            for (int field = 0; field <= 6; ++field) {
                const platform::FieldValue v = store.readField(field);
                if (field < 1) FUZZ_CHECK(!v.ok);
                if (v.ok) FUZZ_CHECK(v.text.find('\0') == std::string::npos);
            }
            const int field = 1 + flags % 6;
            for (int round = 0; round < 3; ++round) {
                if (!store.find(platform::FieldEquals{field, round == 1 ? std::string() : key})) continue;
                const platform::FieldValue v = store.readField(field);
                // The found record's field equals the key, read back as it was asked for.
                if (v.ok) FUZZ_CHECK(v.text == (round == 1 ? std::string() : key));
                if (flags & 0x80) store.goFirst();
            }
            store.close();
            FUZZ_CHECK(store.openPath().empty());
            FUZZ_CHECK(!store.readField(1).ok);
        } else {
            FUZZ_CHECK(store.openPath().empty());
        }
    }
    // The store writes nothing: no journal, -wal or -shm file is left beside the table.
    const std::string left = sideFiles(g_dir);
    if (!left.empty()) std::fprintf(stderr, "left beside data.edb: %s\n", left.c_str());
    FUZZ_CHECK(left.empty());
    ::unlink(path.c_str());
    return 0;
}
