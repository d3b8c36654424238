// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <new>
#include <system_error>

namespace platform::files {

const char* Describe(ReadFailure why) {
    switch (why) {
    case ReadFailure::None: return "read";
    case ReadFailure::Missing: return "missing";
    case ReadFailure::NotAFile: return "not a regular file";
    case ReadFailure::Unreadable: return "unreadable";
    case ReadFailure::TooLarge: return "beyond its size limit";
    case ReadFailure::OutOfMemory: return "out of memory";
    }
    return "unreadable";
}

std::string ReadWhole(const std::string& utf8Path, size_t maxBytes) {
    ReadFailure why = ReadFailure::None;
    return ReadWhole(utf8Path, maxBytes, why);
}

std::string ReadWhole(const std::string& utf8Path, size_t maxBytes, ReadFailure& why) {
    why = ReadFailure::None;
    // Non-blocking open: a FIFO in place of a file must not wait for a writer.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = (errno == ENOENT || errno == ENOTDIR) ? ReadFailure::Missing
              : errno == ENOMEM                     ? ReadFailure::OutOfMemory
                                                    : ReadFailure::Unreadable;
        return {};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        why = ReadFailure::Unreadable;
    else if (!S_ISREG(st.st_mode))
        why = ReadFailure::NotAFile;
    else if (st.st_size < 0 || static_cast<uintmax_t>(st.st_size) > maxBytes)
        why = ReadFailure::TooLarge;
    if (why != ReadFailure::None) {
        ::close(fd);
        return {};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // One buffer of the final size, plus a byte so the end of the file is seen
    // without growing (and so copying) a large text. A file that grows while
    // being read may grow up to the limit; one byte more and it is refused.
    const size_t cap = maxBytes + 1;
    std::string data;
    try {
        data.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        while (true) {
            if (got == data.size()) {
                if (data.size() >= cap) {
                    why = ReadFailure::TooLarge;  // it grew while being read
                    ::close(fd);
                    return {};
                }
                data.resize(data.size() > cap / 2 ? cap : data.size() * 2);
            }
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                why = ReadFailure::Unreadable;
                ::close(fd);
                return {};
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        data.resize(got);
    } catch (const std::bad_alloc&) {
        why = ReadFailure::OutOfMemory;
        ::close(fd);
        return {};
    }
    ::close(fd);
    return data;
}

namespace {
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

// ASCII letters match regardless of case, as file patterns do on the desktop ("*.mp3" takes A.MP3).
bool WildcardMatch(const std::string& name, const std::string& pattern) {
    size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> ListMatching(const std::string& utf8Dir, const std::string& utf8Pattern) {
    bool listed = true;
    return ListMatching(utf8Dir, utf8Pattern, listed);
}

std::vector<std::string> ListMatching(const std::string& utf8Dir, const std::string& utf8Pattern, bool& listed) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(utf8Dir), ec);
    listed = !ec;
    if (ec) return names;
    for (const auto& entry : it) {
        std::error_code fileEc;
        if (!entry.is_regular_file(fileEc) || fileEc) continue;  // sub-folders never play
        std::string name = entry.path().filename().string();
        if (WildcardMatch(name, utf8Pattern)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return {};
    return exe.parent_path().string();
}

namespace {

std::string openExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path() || !exe.has_filename()) return {};
    const int fd = ::open(exe.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    // The folder opened must be the one holding this very executable, not one
    // put in its place since the link was read.
    struct stat inFolder {
    }, running{};
    if (::fstatat(fd, exe.filename().c_str(), &inFolder, 0) != 0 || ::stat("/proc/self/exe", &running) != 0 ||
        inFolder.st_dev != running.st_dev || inFolder.st_ino != running.st_ino) {
        ::close(fd);
        return {};
    }
    return "/proc/self/fd/" + std::to_string(fd);  // kept open until the process ends
}

}  // namespace

const std::string& ExecutableDirHandlePath() {
    static const std::string path = openExecutableDir();
    return path;
}

}  // namespace platform::files
