// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain file services on native (UTF-8) paths. No toolkit needed.
#include <cstddef>
#include <string>
#include <vector>

namespace platform::files {

// Largest file that is ever read whole, for each kind the program reads. A
// file beyond its limit counts as unreadable, as does one the memory cannot
// hold: a damaged or hostile folder costs an empty text, never the program.
//
// Practice lists: every GBK character as a record is 44 KB and a list of all
// common words a few MB; 256 MiB is far beyond any real list and still a
// single allocation any machine that runs the program can make.
inline constexpr size_t kMaxListBytes = size_t{256} << 20;
// The settings file holds four values of at most 10 KB each.
inline constexpr size_t kMaxSettingsBytes = size_t{4} << 20;

// Why a file gave no content.
enum class ReadFailure { None, Missing, NotAFile, Unreadable, TooLarge, OutOfMemory };
const char* Describe(ReadFailure why);  // English words for a log line

// The whole content, or empty when the path cannot be opened or read (a
// directory, no permission, missing), when the file holds more than maxBytes,
// or when there is no memory for it; why says which (None for a file that is
// read, even an empty one). Never writes.
std::string ReadWhole(const std::string& utf8Path, size_t maxBytes, ReadFailure& why);
std::string ReadWhole(const std::string& utf8Path, size_t maxBytes);

// Sorted names of the regular files in dir whose names match a '*'/'?' pattern.
// listed turns false when the folder itself cannot be read.
std::vector<std::string> ListMatching(const std::string& utf8Dir, const std::string& utf8Pattern, bool& listed);
std::vector<std::string> ListMatching(const std::string& utf8Dir, const std::string& utf8Pattern);

bool WildcardMatch(const std::string& name, const std::string& pattern);

// Directory of the running executable (no trailing separator) with the bytes
// its name has on disk, whatever they are; empty when it cannot be found.
std::string ExecutableDir();

// The same folder named by a path of ASCII alone ("/proc/self/fd/N"), through
// a handle on it kept open for the life of the process, so that a folder whose
// name the program's texts cannot spell can still be named exactly. Valid in
// this process only. Empty when the folder cannot be opened or no longer holds
// the executable.
const std::string& ExecutableDirHandlePath();

}  // namespace platform::files
