// SPDX-License-Identifier: GPL-3.0-or-later
// Giving back the pages of read-only file mappings: what is dropped comes back
// from the file unchanged, and memory that is not the file's own is never touched.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resident_pages.h"

namespace {

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// kB of the mapping that starts at `start` resident in this process, from /proc/self/smaps.
long ResidentKb(const void* start) {
    char head[32];
    std::snprintf(head, sizeof head, "%lx-", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(start)));
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    char line[4096];
    bool inside = false;
    long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, head, std::strlen(head)) == 0) inside = true;
        if (inside && std::strncmp(line, "Rss:", 4) == 0) {
            kb = std::atol(line + 4);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

class ResidentPagesTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& [p, n] : maps_) munmap(p, n);
        for (const std::string& f : files_) unlink(f.c_str());
    }

    // A file of `pages` pages, each filled with a byte of its own.
    std::string makeFile(const char* suffix, size_t pages) {
        std::string path = ::testing::TempDir() + "resident_pages_XXXXXX" + suffix;
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        const int fd = mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
        EXPECT_GE(fd, 0);
        for (size_t i = 0; i < pages; ++i) {
            const std::vector<char> page(kPage, static_cast<char>('a' + i % 26));
            EXPECT_EQ(write(fd, page.data(), kPage), static_cast<ssize_t>(kPage));
        }
        close(fd);
        files_.emplace_back(name.data());
        return files_.back();
    }

    // The file mapped, every page read.
    unsigned char* mapFile(const std::string& path, size_t pages, int prot = PROT_READ) {
        const int fd = open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        void* p = mmap(nullptr, pages * kPage, prot, MAP_PRIVATE, fd, 0);
        close(fd);
        EXPECT_NE(p, MAP_FAILED);
        maps_.emplace_back(p, pages * kPage);
        auto* bytes = static_cast<unsigned char*>(p);
        volatile unsigned sum = 0;
        for (size_t i = 0; i < pages; ++i) sum = sum + bytes[i * kPage];
        return bytes;
    }

    static bool Intact(const unsigned char* bytes, size_t pages) {
        for (size_t i = 0; i < pages; ++i)
            for (size_t j = 0; j < kPage; j += 97)
                if (bytes[i * kPage + j] != 'a' + i % 26) return false;
        return true;
    }

    std::vector<std::pair<void*, size_t>> maps_;
    std::vector<std::string> files_;
};

TEST_F(ResidentPagesTest, WholePagesOfTheRangeAreDroppedAndReadBackUnchanged) {
    constexpr size_t kPages = 32;
    unsigned char* bytes = mapFile(makeFile(".bin", kPages), kPages);
    ASSERT_GE(ResidentKb(bytes), long(kPages * kPage / 1024));

    // A range that starts and ends inside pages: those two pages stay.
    ASSERT_TRUE(platform::ReleaseFilePages(bytes + 100, kPages * kPage - 200));
    EXPECT_LE(ResidentKb(bytes), long(2 * kPage / 1024));
    EXPECT_TRUE(Intact(bytes, kPages));
}

TEST_F(ResidentPagesTest, MemoryThatIsNotTheFilesOwnIsLeftAlone) {
    constexpr size_t kPages = 8;
    const std::string file = makeFile(".bin", kPages);

    // A read-only mapping holding a private copy of a page, as relocated data does.
    unsigned char* copied = mapFile(file, kPages, PROT_READ | PROT_WRITE);
    copied[3 * kPage] = 'Z';
    ASSERT_EQ(mprotect(copied, kPages * kPage, PROT_READ), 0);
    EXPECT_FALSE(platform::ReleaseFilePages(copied, kPages * kPage));
    EXPECT_EQ(copied[3 * kPage], 'Z');

    // A writable mapping of the file, one page written.
    unsigned char* writable = mapFile(file, kPages, PROT_READ | PROT_WRITE);
    writable[kPages * kPage - 1] = 'W';
    EXPECT_FALSE(platform::ReleaseFilePages(writable, kPages * kPage));
    EXPECT_EQ(writable[kPages * kPage - 1], 'W');

    // The heap.
    std::vector<unsigned char> heap(kPages * kPage, 'q');
    EXPECT_FALSE(platform::ReleaseFilePages(heap.data(), heap.size()));
    EXPECT_EQ(heap[5 * kPage], 'q');

    // No whole page, or nothing at all.
    unsigned char* plain = mapFile(file, kPages);
    EXPECT_FALSE(platform::ReleaseFilePages(plain + 10, kPage - 20));
    EXPECT_FALSE(platform::ReleaseFilePages(nullptr, kPage * 4));
    EXPECT_GE(ResidentKb(plain), long(kPages * kPage / 1024));
}

TEST_F(ResidentPagesTest, FontFilesAreReleasedOtherFilesKept) {
    constexpr size_t kPages = 16;
    unsigned char* font = mapFile(makeFile(".TTC", kPages), kPages);
    unsigned char* other = mapFile(makeFile(".txt", kPages), kPages);
    ASSERT_GE(ResidentKb(font), long(kPages * kPage / 1024));

    EXPECT_GE(platform::ReleaseFontFilePages(), 1);
    EXPECT_EQ(ResidentKb(font), 0);
    EXPECT_GE(ResidentKb(other), long(kPages * kPage / 1024));
    EXPECT_TRUE(Intact(font, kPages));
    EXPECT_TRUE(Intact(other, kPages));
}

}  // namespace
