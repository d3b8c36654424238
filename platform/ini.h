// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading one value from the bytes of a GBK INI file.
#include <string>
#include <string_view>

namespace platform::ini {

inline constexpr size_t kMaxValueBytes = 10239;

// Lines "[section]" open a section; "key=value" lines below it hold values. Section
// and key names are compared without surrounding blanks and, for ASCII letters,
// without regard to case; the value is the text after the first "=" exactly as it
// stands (a trailing CR is dropped), cut to kMaxValueBytes on a character boundary.
// Lines starting with ';' or '#' are comments. The first matching key wins. An
// empty section or key, or no match, gives the empty text.
std::string Lookup(std::string_view fileBytes, std::string_view section, std::string_view key);

}  // namespace platform::ini
