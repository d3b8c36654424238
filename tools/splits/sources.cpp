// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/sources.h"

#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/gbk.h"
#include "tools/splits/utf8.h"

namespace splits {

bool ReadWholeFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    *out = buf.str();
    return true;
}

bool ReadBzip2File(const std::string& path, std::string* out, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    int bzerror = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&bzerror, f, 0, 0, nullptr, 0);
    out->clear();
    char buf[1 << 16];
    while (bzerror == BZ_OK) {
        const int n = BZ2_bzRead(&bzerror, bz, buf, sizeof buf);
        if (n > 0) out->append(buf, static_cast<size_t>(n));
    }
    const bool ok = bzerror == BZ_STREAM_END;
    BZ2_bzReadClose(&bzerror, bz);
    std::fclose(f);
    if (!ok) *error = "cannot decompress " + path;
    return ok;
}

namespace {

// Calls fn for every line of text, without its line end.
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        fn(std::string_view(text).substr(start, stop - start));
        start = end + 1;
    }
}

// Yields (text, code) of the entries after the "..." line of a dictionary file.
template <typename Fn>
bool ForEachEntry(const std::string& path, std::string* error, Fn fn) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        *error = "cannot read " + path;
        return false;
    }
    bool body = false;
    ForEachLine(text, [&](std::string_view line) {
        if (!body) {
            body = line.substr(0, 3) == "...";
            return;
        }
        if (line.empty() || line[0] == '#') return;
        const auto fields = SplitFields(line, '\t');
        if (fields.size() < 2) return;
        fn(fields[0], fields[1]);
    });
    if (!body) *error = path + ": no \"...\" line";
    return body;
}

}  // namespace

bool LoadFullCodes(const std::string& path, CodeMap* codes, std::string* error) {
    CodeMap three;
    codes->clear();
    const bool ok = ForEachEntry(path, error, [&](const std::string& text, const std::string& code) {
        const char32_t c = SingleCodePoint(text);
        if (c == 0 || code.empty() || code[0] == 'z') return;
        if (code.size() == 4)
            codes->emplace(c, code);
        else if (code.size() == 3)
            three.emplace(c, code);
    });
    for (const auto& [c, code] : three) codes->emplace(c, code);
    return ok;
}

bool LoadLevelOne(const std::string& path, std::vector<char32_t>* chars, std::string* error) {
    chars->clear();
    return ForEachEntry(path, error, [&](const std::string& text, const std::string& code) {
        const char32_t c = SingleCodePoint(text);
        if (c != 0 && code.size() == 1 && code[0] >= 'a' && code[0] <= 'y') chars->push_back(c);
    });
}

std::string StrokeDigits(std::string_view letters) {
    static constexpr std::string_view kLetters = "hspnz";
    std::string digits;
    for (char l : letters) {
        const size_t at = kLetters.find(l);
        if (at == std::string_view::npos) return {};
        digits += static_cast<char>('1' + at);
    }
    return digits;
}

bool LoadStrokes(const std::string& path, CodeMap* strokes, std::string* error) {
    strokes->clear();
    return ForEachEntry(path, error, [&](const std::string& text, const std::string& letters) {
        const char32_t c = SingleCodePoint(text);
        if (c == 0) return;
        std::string digits = StrokeDigits(letters);
        if (!digits.empty()) (*strokes)[c] = std::move(digits);
    });
}

bool ParseUnihanLine(const std::string& line, char32_t* cp, std::string* field, std::string* value) {
    if (line.size() < 3 || line[0] != 'U' || line[1] != '+') return false;
    const auto fields = SplitFields(line, '\t');
    if (fields.size() != 3) return false;
    try {
        size_t used = 0;
        *cp = static_cast<char32_t>(std::stoul(fields[0].substr(2), &used, 16));
        if (used + 2 != fields[0].size()) return false;
    } catch (...) {
        return false;
    }
    *field = fields[1];
    *value = fields[2];
    return true;
}

int TghLevel(const std::string& value) {
    const auto colon = value.find(':');
    if (colon == std::string::npos) return 0;
    int n = 0;
    try {
        n = std::stoi(value.substr(colon + 1));
    } catch (...) {
        return 0;
    }
    if (n >= 1 && n <= 3500) return 1;
    if (n > 3500 && n <= 6500) return 2;
    if (n > 6500 && n <= 8105) return 3;
    return 0;
}

bool LoadUnihan(const std::string& dir, UnihanFields* fields, std::string* error) {
    std::string text;
    if (!ReadBzip2File(dir + "/Unihan_OtherMappings.txt.bz2", &text, error)) return false;
    char32_t cp = 0;
    std::string field, value;
    ForEachLine(text, [&](std::string_view line) {
        if (ParseUnihanLine(std::string(line), &cp, &field, &value) && field == "kTGH") {
            const int level = TghLevel(value);
            if (level > 0) fields->tghLevel[cp] = level;
        }
    });
    if (!ReadBzip2File(dir + "/Unihan_IRGSources.txt.bz2", &text, error)) return false;
    ForEachLine(text, [&](std::string_view line) {
        if (!ParseUnihanLine(std::string(line), &cp, &field, &value) || field != "kRSUnicode") return;
        // "85.3" or "149'.2", several values separated by spaces.
        for (const auto& item : SplitFields(value, ' ')) {
            const auto dot = item.find('.');
            if (dot == std::string::npos) continue;
            try {
                fields->radicals[cp].emplace_back(std::stoi(item), std::stoi(item.substr(dot + 1)));
            } catch (...) {
            }
        }
    });
    if (fields->tghLevel.empty()) {
        *error = "no kTGH values in " + dir;
        return false;
    }
    return true;
}

bool IsGbk(char32_t c) {
    std::string bytes;
    return gbk::FromUtf8Strict(Encode(c), bytes) && bytes.size() == 2;
}

bool IsGb2312Hanzi(char32_t c) {
    std::string bytes;
    if (!gbk::FromUtf8Strict(Encode(c), bytes) || bytes.size() != 2) return false;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto trail = static_cast<unsigned char>(bytes[1]);
    return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

std::vector<char32_t> ListCharacters(const UnihanFields& unihan) {
    std::set<char32_t> chars;
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const uint32_t cp = gbk::DecodeUnit(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (cp != 0 && cp != 0xFFFD) chars.insert(cp);
        }
    }
    for (const auto& [c, level] : unihan.tghLevel)
        if (IsGbk(c)) chars.insert(c);
    return {chars.begin(), chars.end()};
}

}  // namespace splits
