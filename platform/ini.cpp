// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini.h"

#include "platform/gbk.h"

namespace platform::ini {
namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (gbk::IsLeadByte(x) && i + 1 < a.size()) {  // two-byte units compare exactly
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        const auto lx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
        const auto ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (lx != ly) return false;
    }
    return true;
}

std::string cutValue(std::string_view v) {
    if (v.size() <= kMaxValueBytes) return std::string(v);
    size_t i = 0;
    while (i < v.size()) {
        const size_t len = (gbk::IsLeadByte(static_cast<unsigned char>(v[i])) && i + 1 < v.size()) ? 2 : 1;
        if (i + len > kMaxValueBytes) break;
        i += len;
    }
    return std::string(v.substr(0, i));
}

}  // namespace

std::string Lookup(std::string_view fileBytes, std::string_view section, std::string_view key) {
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (section.empty() || key.empty()) return {};
    bool inSection = false;
    size_t pos = 0;
    while (pos <= fileBytes.size()) {
        size_t end = fileBytes.find('\n', pos);
        if (end == std::string_view::npos) end = fileBytes.size();
        std::string_view line = fileBytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view bare = trimBlanks(line);
        if (bare.empty() || bare.front() == ';' || bare.front() == '#') {
            if (end == fileBytes.size()) break;
            continue;
        }
        if (bare.front() == '[') {
            const size_t close = bare.find(']');
            inSection = close != std::string_view::npos && sameName(trimBlanks(bare.substr(1, close - 1)), section);
        } else if (inSection) {
            const size_t eq = line.find('=');
            if (eq != std::string_view::npos && sameName(trimBlanks(line.substr(0, eq)), key))
                return cutValue(line.substr(eq + 1));
        }
        if (end == fileBytes.size()) break;
    }
    return {};
}

}  // namespace platform::ini
