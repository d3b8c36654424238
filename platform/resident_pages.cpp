// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/resident_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool readOnly = false;
    std::string path;
};

std::vector<Mapping> ReadMappings() {
    std::vector<Mapping> out;
    FILE* f = std::fopen("/proc/self/maps", "re");
    if (!f) return out;
    char line[4096 + 256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long start = 0, end = 0, inode = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu %n", &start, &end, perms, &inode, &pathAt) < 4) continue;
        Mapping m;
        m.start = start;
        m.end = end;
        m.readOnly = perms[0] == 'r' && perms[1] == '-';
        if (inode != 0 && pathAt > 0) {
            m.path = line + pathAt;
            while (!m.path.empty() && (m.path.back() == '\n' || m.path.back() == ' ')) m.path.pop_back();
        }
        if (m.path.empty() || m.path[0] != '/') continue;  // anonymous, stack, heap, vdso
        out.push_back(std::move(m));
    }
    std::fclose(f);
    return out;
}

// Whether every present page of the range is the file's own and none a private
// copy (relocated data, say). /proc/self/pagemap: bit 63 present, 62 swapped,
// 61 file page or shared.
bool OnlyFilePages(std::uintptr_t from, std::uintptr_t to, std::uintptr_t page) {
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    std::vector<std::uint64_t> entries(512);
    for (std::uintptr_t at = from; at < to && ok;) {
        const std::size_t n = std::min<std::size_t>(entries.size(), (to - at) / page);
        const auto bytes = static_cast<ssize_t>(n * sizeof(std::uint64_t));
        if (::pread(fd, entries.data(), static_cast<size_t>(bytes), static_cast<off_t>(at / page * 8)) != bytes) {
            ok = false;
            break;
        }
        for (std::size_t i = 0; i < n && ok; ++i) {
            const std::uint64_t e = entries[i];
            if ((e >> 62) & 1) ok = false;                        // swapped: a private page
            if (((e >> 63) & 1) && !((e >> 61) & 1)) ok = false;  // present and anonymous
        }
        at += n * page;
    }
    ::close(fd);
    return ok;
}

bool Release(std::uintptr_t from, std::uintptr_t to, std::uintptr_t page) {
    if (from >= to || !OnlyFilePages(from, to, page)) return false;
    return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0;
}

bool IsFontFile(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "otc";
}

}  // namespace

bool ReleaseFilePages(const void* data, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (data == nullptr || size == 0 || begin + size < begin) return false;
    const std::uintptr_t from = (begin + page - 1) / page * page;  // whole pages only
    const std::uintptr_t to = (begin + size) / page * page;
    // The pages themselves say whether they are the file's: no need to read the
    // process's whole map (a millisecond's part, on the way to the first paint).
    return Release(from, to, page);
}

int ReleaseFontFilePages() {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    int released = 0;
    for (const Mapping& m : ReadMappings())
        if (m.readOnly && IsFontFile(m.path) && Release(m.start, m.end, page)) ++released;
    return released;
}

}  // namespace platform
