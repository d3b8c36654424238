// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain file services on native (UTF-8) paths. No toolkit needed.
#include <string>
#include <vector>

namespace platform::files {

// The whole content, or empty when the path cannot be opened or read (a
// directory, no permission, missing). Never writes.
std::string ReadWhole(const std::string& utf8Path);

// Sorted names of the regular files in dir whose names match a '*'/'?' pattern.
std::vector<std::string> ListMatching(const std::string& utf8Dir, const std::string& utf8Pattern);

bool WildcardMatch(const std::string& name, const std::string& pattern);

// Directory of the running executable (no trailing separator), UTF-8.
std::string ExecutableDir();

}  // namespace platform::files
