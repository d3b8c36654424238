// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's file and settings services on GBK paths, with no toolkit: the
// Qt toolkit forwards to them, and so can any other toolkit or a test double.
// Paths arrive as GBK texts and become UTF-8 file names here.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileServices {
public:
    // Told why a file, folder or setting gave nothing: one line of English with
    // the UTF-8 name. The program never shows it; a toolkit may log it.
    using Report = std::function<void(std::string_view line)>;

    explicit FileServices(Report report = {});

    // The program folder, without a trailing separator. A folder whose name GBK
    // spells exactly comes in GBK; any other as the ASCII path of a handle on
    // that very folder; without either, a text no path conversion accepts.
    std::string executableDir() const;
    // Empty when unreadable or beyond the practice list limit.
    std::string readWholeFile(const std::string& path) const;
    // Sorted GBK names, files only; names GBK cannot spell are left out.
    std::vector<std::string> listFiles(const std::string& dir, const std::string& pattern) const;
    std::string readSetting(const std::string& iniPath, const std::string& section, const std::string& key) const;
    // The UTF-8 name under which another program finds what path names (the
    // handle path of executableDir means nothing outside this process); empty
    // when path is no GBK text.
    std::string nameForOtherPrograms(const std::string& path) const;

private:
    void report(std::string_view what, std::string_view why) const;

    Report report_;
};

}  // namespace platform
