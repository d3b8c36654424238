// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_services.h"

#include <utility>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/ini.h"

namespace platform {

FileServices::FileServices(Report report) : report_(std::move(report)) {}

void FileServices::report(std::string_view what, std::string_view why) const {
    if (!report_) return;
    std::string line(what);
    line += ": ";
    line += why;
    report_(line);
}

// A GBK text shown in a report; bytes that are no GBK show as replacement marks.
static std::string shown(const std::string& gbkPath) { return gbk::ToUtf8(gbkPath); }

// Never a lossy spelling of the folder's name, which could name another folder:
// then every file counts as missing, and no other folder is read in its place.
std::string FileServices::executableDir() const {
    static constexpr char kNoFolder[] = "\xFF";
    const std::string native = files::ExecutableDir();
    std::string gbkDir, back;
    if (!native.empty() && gbk::FromUtf8Strict(native, gbkDir) && gbk::ToUtf8Strict(gbkDir, back) && back == native)
        return gbkDir;
    const std::string& handle = files::ExecutableDirHandlePath();
    if (handle.empty()) {
        report(native.empty() ? std::string("program folder") : native,
               "cannot be named in GBK nor opened; every file in it counts as missing");
        return std::string(kNoFolder);
    }
    report(native, "no GBK spelling; named as " + handle);
    return handle;
}

std::string FileServices::readWholeFile(const std::string& path) const {
    std::string utf8;
    if (path.empty()) return {};
    if (!gbk::ToUtf8Strict(path, utf8)) {
        report(shown(path), "no file name spells this path");
        return {};
    }
    files::ReadFailure why = files::ReadFailure::None;
    // The program reads its practice lists through here.
    std::string text = files::ReadWhole(utf8, files::kMaxListBytes, why);
    if (why != files::ReadFailure::None) report(utf8, files::Describe(why));
    return text;
}

std::vector<std::string> FileServices::listFiles(const std::string& dir, const std::string& pattern) const {
    std::string utf8Dir, utf8Pattern;
    std::vector<std::string> names;
    if (!gbk::ToUtf8Strict(dir, utf8Dir) || !gbk::ToUtf8Strict(pattern, utf8Pattern)) {
        report(shown(dir), "no folder name spells this path");
        return names;
    }
    bool listed = true;
    for (const std::string& name : files::ListMatching(utf8Dir, utf8Pattern, listed)) {
        std::string g;
        // A name GBK cannot spell could never be opened again through a GBK path.
        if (gbk::FromUtf8Strict(name, g))
            names.push_back(std::move(g));
        else
            report(utf8Dir + "/" + name, "left out: no GBK spelling");
    }
    if (!listed) report(utf8Dir, "folder missing or unreadable");
    return names;
}

std::string FileServices::readSetting(const std::string& iniPath, const std::string& section,
                                      const std::string& key) const {
    std::string utf8;
    if (section.empty() || key.empty() || iniPath.empty()) return {};
    if (!gbk::ToUtf8Strict(iniPath, utf8)) {
        report(shown(iniPath), "no file name spells this settings path");
        return {};
    }
    files::ReadFailure why = files::ReadFailure::None;
    const std::string bytes = files::ReadWhole(utf8, files::kMaxSettingsBytes, why);
    if (why != files::ReadFailure::None) {
        report(utf8, std::string("settings file ") + files::Describe(why));
        return {};
    }
    return ini::Lookup(bytes, section, key);
}

std::string FileServices::nameForOtherPrograms(const std::string& path) const {
    std::string utf8;
    if (path.empty() || !gbk::ToUtf8Strict(path, utf8)) return {};
    const std::string& handle = files::ExecutableDirHandlePath();
    if (!handle.empty() && utf8.compare(0, handle.size(), handle) == 0 &&
        (utf8.size() == handle.size() || utf8[handle.size()] == '/'))
        utf8 = files::ExecutableDir() + utf8.substr(handle.size());
    return utf8;
}

}  // namespace platform
