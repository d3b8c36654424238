// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the program's data folder: data.edb, the twelve practice lists, one
// diagram picture per list character, the settings file and the music folder.
// Every input is a command-line option; nothing is downloaded.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "tools/databuilder/edb_writer.h"
#include "tools/databuilder/model.h"
#include "tools/databuilder/render.h"
#include "tools/databuilder/splits.h"

namespace fs = std::filesystem;
using namespace databuilder;

namespace {

struct Options {
    std::string rime = "/usr/share/rime-data/wubi86.dict.yaml";
    std::string unihan = "/usr/share/unicode/Unihan_OtherMappings.txt.bz2";
    std::string font = "/usr/share/fonts/truetype/arphic/ukai.ttc";
    std::string fallbackFont = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
    std::string codeFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    std::string roots = QINGHE_DATABUILDER_ROOTS;
    std::string splits;
    std::string outlines;
    std::string out;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ListOptions lists;
    bool noPictures = false;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: qinghe_databuilder --out DIR [options]\n"
                 "  --rime FILE        Wubi 86 code table (text<TAB>code<TAB>weight after a \"...\" line)\n"
                 "  --unihan FILE      Unihan file with kTGH (plain or .bz2, read through bzip2 -dc)\n"
                 "  --font FILE        Kai face for the characters\n"
                 "  --fallback-font FILE  face for characters the Kai face lacks\n"
                 "  --code-font FILE   face for code letters (falls back to the Kai face)\n"
                 "  --roots FILE       roots that are characters (key<TAB>roots)\n"
                 "  --splits FILE      root splits (char, code, roots, keys, status); pictures show roots\n"
                 "  --outlines DIR     stroke outlines, DIR/<character>.json; strokes coloured by root\n"
                 "  --max-words2 N     two-character words to keep (default 10000)\n"
                 "  --jobs N           picture threads (default: all cores)\n"
                 "  --no-pictures      skip the vorel pictures\n");
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string number;
        bool ok = true;
        if (a == "--rime") ok = value(o.rime);
        else if (a == "--unihan") ok = value(o.unihan);
        else if (a == "--font") ok = value(o.font);
        else if (a == "--code-font") ok = value(o.codeFont);
        else if (a == "--fallback-font") ok = value(o.fallbackFont);
        else if (a == "--roots") ok = value(o.roots);
        else if (a == "--splits") ok = value(o.splits);
        else if (a == "--outlines") ok = value(o.outlines);
        else if (a == "--out") ok = value(o.out);
        else if (a == "--no-pictures") o.noPictures = true;
        else if (a == "--jobs" && (ok = value(number))) o.jobs = std::max(1, std::atoi(number.c_str()));
        else if (a == "--max-words2" && (ok = value(number))) o.lists.maxWords2 = std::strtoul(number.c_str(), nullptr, 10);
        else ok = false;
        if (!ok) return false;
    }
    return !o.out.empty();
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return static_cast<bool>(in) || in.eof();
}

// The Unihan files ship compressed; bzip2 unpacks them on the fly.
bool ReadMaybeBzip2(const std::string& path, std::string& bytes) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".bz2") != 0) return ReadFile(path, bytes);
    if (!fs::is_regular_file(path)) return false;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    FILE* pipe = popen(("bzip2 -dc -- " + quoted).c_str(), "r");
    if (!pipe) return false;
    bytes.clear();
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.append(buffer, got);
    return pclose(pipe) == 0;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Qt's notes about a missing runtime directory and the like are noise in a build log.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || message.startsWith(QStringLiteral("QStandardPaths:"))) return;
    std::fprintf(stderr, "qinghe_databuilder: Qt: %s\n", message.toLocal8Bit().constData());
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "qinghe_databuilder: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        Usage();
        return 2;
    }
    // Fonts and painting need a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQt);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    std::string error, bytes;
    std::vector<SourceEntry> entries;
    {
        std::ifstream in(o.rime, std::ios::binary);
        if (!in) return Fail("cannot read " + o.rime);
        if (!ParseDictionary(in, entries, error)) return Fail(o.rime + ": " + error);
    }
    std::vector<TghEntry> tgh;
    {
        if (!ReadMaybeBzip2(o.unihan, bytes)) return Fail("cannot read " + o.unihan + " (.bz2 files go through bzip2 -dc)");
        std::istringstream in(bytes);
        if (!ParseTgh(in, tgh, error)) return Fail(o.unihan + ": " + error);
        if (tgh.empty()) return Fail(o.unihan + " has no kTGH lines");
    }
    std::map<std::string, char> roots;
    {
        std::ifstream in(o.roots, std::ios::binary);
        if (!in) return Fail("cannot read " + o.roots);
        if (!ParseCharRoots(in, roots, error)) return Fail(o.roots + ": " + error);
    }
    std::map<std::string, Split> splits;
    if (!o.splits.empty()) {
        std::ifstream in(o.splits, std::ios::binary);
        if (!in) return Fail("cannot read " + o.splits);
        if (!ParseSplits(in, splits, error)) return Fail(o.splits + ": " + error);
    }

    const CodeTable table = DeriveCodeTable(entries);
    if (table.records.empty()) return Fail(o.rime + " gives no character codes");
    const PracticeLists lists = BuildLists(table, entries, tgh, roots, o.lists);
    for (const std::string& p : lists.problems) std::fprintf(stderr, "qinghe_databuilder: warning: %s\n", p.c_str());

    const fs::path out(o.out);
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!WriteCodeTable(table, (out / "data.edb").string(), error)) return Fail(error);
    for (const ListFile& f : ListFiles(lists)) {
        const fs::path path = out / fs::path(f.path);
        fs::create_directories(path.parent_path(), ec);
        if (!WriteFile(path, EncodeList(*f.items, f.mode))) return Fail("cannot write " + path.string());
    }
    fs::create_directories(out / fs::path("其他"), ec);
    if (!WriteFile(out / fs::path("其他/设置.ini"), SettingsIni())) return Fail("cannot write the settings file");
    fs::create_directories(out / fs::path("音乐"), ec);

    const std::vector<std::string> characters = ListCharacters(lists);
    size_t withRoots = 0, splitMismatch = 0, coloured = 0;
    if (!o.noPictures) {
        QGuiApplication::setApplicationName(QStringLiteral("qinghe_databuilder"));
        Fonts fonts;
        if (!LoadFonts(o.font, o.fallbackFont, o.codeFont, fonts, error)) return Fail(error);
        std::vector<PictureSpec> specs;
        std::set<std::string> names;
        std::map<std::string, Outline> outlines;  // stable addresses for the specs
        for (const std::string& ch : characters) {
            const CharRecord* r = table.find(ch);
            if (!r) continue;  // BuildLists only lists characters of the table
            PictureSpec s{ch, r->fullCode, r->shortCode1, r->shortCode2, r->shortCode3, nullptr, nullptr};
            const auto split = splits.find(ch);
            if (split != splits.end()) {
                // A split for another code would teach the wrong roots.
                if (split->second.fullCode == r->fullCode) {
                    s.split = &split->second;
                    ++withRoots;
                    if (!o.outlines.empty() && !split->second.strokeRuns.empty()) {
                        std::ifstream file(fs::path(o.outlines) / fs::u8path(ch + ".json"), std::ios::binary);
                        Outline outline;
                        if (file && ParseOutline(std::string(std::istreambuf_iterator<char>(file), {}), outline) &&
                            OutlineFitsSplit(outline, split->second)) {
                            s.outline = &outlines.emplace(ch, std::move(outline)).first->second;
                            ++coloured;
                        }
                    }
                } else {
                    ++splitMismatch;
                }
            }
            specs.push_back(s);
            names.insert(ch + ".wgph");
        }
        const std::vector<std::string> missing = MissingFromKai(characters, fonts);
        if (!missing.empty()) {
            std::string sample;
            for (size_t i = 0; i < missing.size() && i < 20; ++i) sample += missing[i];
            std::fprintf(stderr, "qinghe_databuilder: note: %zu characters are not in the Kai face, drawn from the fallback face: %s%s\n",
                         missing.size(), sample.c_str(), missing.size() > 20 ? "..." : "");
        }
        const fs::path vorel = out / "vorel";
        fs::create_directories(vorel, ec);
        // Pictures of characters no longer listed would be stray files.
        for (const auto& entry : fs::directory_iterator(vorel, ec)) {
            if (!names.count(entry.path().filename().string())) fs::remove_all(entry.path(), ec);
        }
        if (!RenderAll(specs, fonts, vorel.string(), o.jobs, error)) return Fail(error);
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "data.edb %zu records; lists: level1 %zu level2 %zu level3 %zu full-only %zu key-names %zu common %zu "
        "uncommon %zu difficult %zu words2 %zu words3 %zu words4 %zu words5+ %zu; pictures %zu (%zu with roots, "
        "%zu of them with strokes coloured by root, %zu splits ignored for another code); %zu words left out for "
        "their codes; %.1f s\n",
        table.records.size(), lists.level1.size(), lists.level2.size(), lists.level3.size(), lists.fullOnly.size(),
        lists.keyNames.size(), lists.common.size(), lists.uncommon.size(), lists.difficult.size(),
        lists.words2.size(), lists.words3.size(), lists.words4.size(), lists.wordsLong.size(),
        o.noPictures ? size_t{0} : characters.size(), withRoots, coloured, splitMismatch, lists.ruleMismatches.size(),
        seconds);
    return 0;
}
