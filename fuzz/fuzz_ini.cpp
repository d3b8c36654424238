// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader on arbitrary settings-file bytes.
//
// Input (FuzzedDataProvider): a section name, a key, a value, then the file.
// Besides "no crash", the value that comes back must be a piece of one line of
// the file, and a line planted in front of the file must be found.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/gbk.h"
#include "platform/ini.h"

namespace {

// Names the planted line can carry without meaning something else to the reader.
std::string plainName(std::string s) {
    std::string out;
    for (char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0xB0) out += c;
    // Whole characters only, so the name ends where the planted line says.
    size_t i = 0;
    std::string whole;
    while (i < out.size()) {
        const bool lead = gbk::IsLeadByte(static_cast<unsigned char>(out[i]));
        if (lead && i + 1 >= out.size()) break;
        whole.append(out, i, lead ? 2 : 1);
        i += lead ? 2 : 1;
    }
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(16);
    const std::string key = in.ConsumeRandomLengthString(16);
    const std::string value = in.ConsumeRandomLengthString(32);
    const std::string file = in.ConsumeRemainingBytesAsString();

    const std::string got = platform::ini::Lookup(file, section, key);
    FUZZ_CHECK(got.size() <= platform::ini::kMaxValueBytes);
    FUZZ_CHECK(got.find('\n') == std::string::npos);
    FUZZ_CHECK(got.empty() || file.find(got) != std::string::npos);

    // A line planted at the top wins over anything the file holds.
    const std::string s = plainName(section), k = plainName(key);
    std::string v;
    for (char c : value)
        if (c != '\n' && c != '\r') v += c;
    if (!s.empty() && !k.empty()) {
        const std::string planted = "[" + s + "]\r\n" + k + "=" + v + "\r\n" + file;
        FUZZ_CHECK(platform::ini::Lookup(planted, s, k) == v);
        // Names are matched without surrounding blanks, ASCII letters without case.
        std::string upper = k;
        for (size_t i = 0; i < upper.size(); ++i) {
            if (gbk::IsLeadByte(static_cast<unsigned char>(upper[i]))) {
                ++i;  // a trail byte is part of its character, not a letter
            } else if (upper[i] >= 'a' && upper[i] <= 'z') {
                upper[i] = static_cast<char>(upper[i] - 32);
            }
        }
        FUZZ_CHECK(platform::ini::Lookup(planted, " " + s + " ", upper) == v);
    }
    return 0;
}
