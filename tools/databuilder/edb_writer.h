// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes data.edb: an SQLite 3 file with the table CharCodeTable (five TEXT
// columns in record order = ascending rowid, UTF-8) and an index on Character.
#include <string>

#include "tools/databuilder/model.h"

namespace databuilder {

// Builds the file beside `path` and renames it into place, so a reader never
// sees half a table. Same records give the same bytes: fixed page size, no
// journal, nothing time-dependent. False with a message on failure.
bool WriteCodeTable(const CodeTable& table, const std::string& path, std::string& error);

}  // namespace databuilder
