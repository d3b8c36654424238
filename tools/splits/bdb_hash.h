// SPDX-License-Identifier: GPL-3.0-or-later
// Reads every key/data pair of a Berkeley DB hash file (the format the
// character database ships its features in) without the DB library: the file
// is a run of fixed-size pages, the pairs sit on hash pages and long items
// continue on chains of overflow pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace splits {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Both byte orders are accepted (the meta page's magic number tells which).
bool ReadHashDatabase(const std::string& bytes, KeyValues* out, std::string* error);
bool ReadHashDatabaseFile(const std::string& path, KeyValues* out, std::string* error);

}  // namespace splits
