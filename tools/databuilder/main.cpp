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
#include <iostream>
#include <iterator>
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
    std::string latinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string roots = QINGHE_DATABUILDER_ROOTS;
    std::string level2 = QINGHE_DATABUILDER_LEVEL2;
    std::string splits;
    std::string outlines;
    std::string strokes;
    std::string out;
    std::string report;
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
                 "  --code-font FILE   face for labels and short-code text (falls back to the Kai face)\n"
                 "  --latin-font FILE  face for code letters, with l 1 I i told apart (default DejaVu Sans Bold)\n"
                 "  --roots FILE       roots that are characters (key<TAB>roots)\n"
                 "  --level2 FILE      the standard level-two grid (key<TAB>25 characters); \"\" keeps the table's\n"
                 "  --splits FILE      root splits (char, code, roots, keys, status); pictures show roots\n"
                 "  --outlines DIR     stroke outlines, DIR/<character>.json; strokes coloured by root\n"
                 "  --strokes FILE     stroke table (text<TAB>letters h s p n z after a \"...\" line), for the\n"
                 "                     splits that give a root per stroke\n"
                 "  --max-words2 N     two-character words to keep (default 10000)\n"
                 "  --jobs N           picture threads (default: all cores)\n"
                 "  --report FILE      write what the pictures show (Markdown); a short form goes to stdout\n"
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
        if (a == "--rime")
            ok = value(o.rime);
        else if (a == "--unihan")
            ok = value(o.unihan);
        else if (a == "--font")
            ok = value(o.font);
        else if (a == "--code-font")
            ok = value(o.codeFont);
        else if (a == "--fallback-font")
            ok = value(o.fallbackFont);
        else if (a == "--latin-font")
            ok = value(o.latinFont);
        else if (a == "--report")
            ok = value(o.report);
        else if (a == "--roots")
            ok = value(o.roots);
        else if (a == "--level2")
            ok = value(o.level2);
        else if (a == "--splits")
            ok = value(o.splits);
        else if (a == "--outlines")
            ok = value(o.outlines);
        else if (a == "--strokes")
            ok = value(o.strokes);
        else if (a == "--out")
            ok = value(o.out);
        else if (a == "--no-pictures")
            o.noPictures = true;
        else if (a == "--jobs" && (ok = value(number)))
            o.jobs = std::max(1, std::atoi(number.c_str()));
        else if (a == "--max-words2" && (ok = value(number)))
            o.lists.maxWords2 = std::strtoul(number.c_str(), nullptr, 10);
        else
            ok = false;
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

struct PictureReport {
    size_t coloured = 0;
    int blankTiles = 0;
    std::string blankSample, brief, markdown;
};

std::string Joined(const std::vector<std::string>& items, size_t limit = 400) {
    std::string s;
    for (size_t i = 0; i < items.size() && i < limit; ++i) s += items[i];
    if (items.size() > limit) s += " …";
    return s;
}

// What the pictures teach, in figures: the builder prints a line of it and writes
// the whole as Markdown beside the other generated reports.
PictureReport Summarise(const std::vector<PictureSpec>& specs, const std::vector<PictureStats>& stats,
                        const std::map<std::string, Split>& splits, const RootArt& art) {
    PictureReport r;
    size_t withSplit = 0, ties = 0, strokeComplete = 0, identification = 0, selfRoots = 0, small = 0;
    std::map<int, size_t> rows;
    size_t standInOwn = 0, standInBorrowed = 0;
    std::vector<std::string> fallbacks, otherCode, black, long8, blank, standInWhole;
    for (size_t i = 0; i < specs.size(); ++i) {
        const PictureSpec& s = specs[i];
        const PictureStats& st = stats[i];
        if (!s.split) {
            const auto known = splits.find(s.character);
            (known == splits.end() ? fallbacks : otherCode).push_back(s.character);
            continue;
        }
        ++withSplit;
        ties += s.split->tie;
        strokeComplete += !s.split->strokeRoots.empty();
        r.coloured += st.coloured;
        if (!st.coloured) black.push_back(s.character);
        ++rows[st.rows];
        small += st.smallTiles;
        if (s.split->roots.size() >= 8) long8.push_back(s.character);
        if (st.marks > 0) (s.split->roots.size() == 1 ? selfRoots : identification) += 1;
        r.blankTiles += st.blankTiles;
        for (const std::string& root : st.blankRoots) blank.push_back(s.character + "(" + root + ")");
        standInOwn += static_cast<size_t>(st.standInOwn);
        standInBorrowed += static_cast<size_t>(st.standInBorrowed);
        for (const std::string& root : st.standInWhole) standInWhole.push_back(s.character + "(" + root + ")");
    }
    r.blankSample = Joined(blank, 20);
    std::map<RootDrawing::Source, std::vector<std::string>> bySource;
    for (const auto& [root, d] : art.resolved())
        bySource[d.source].push_back(d.source == RootDrawing::Source::Outline ? root + "(" + d.from + ")" : root + " ");
    const auto pct = [&](size_t n) {
        char b[32];
        std::snprintf(
            b, sizeof b, "%.1f%%", withSplit ? 100.0 * static_cast<double>(n) / static_cast<double>(withSplit) : 0.0);
        return std::string(b);
    };

    char line[512];
    std::snprintf(line,
                  sizeof line,
                  "pictures: %zu; %zu with a split (%zu ties, %zu stroke-complete), %zu fallbacks; %zu coloured by "
                  "root (%s); %zu with an identification tile, %zu roots of their own; %zu in two rows, %zu in three; "
                  "stand-in roots: %zu tiles cut from the character's outline, %zu from the glyph's own, %zu whole; "
                  "%d blank tiles\n",
                  specs.size(),
                  withSplit,
                  ties,
                  strokeComplete,
                  fallbacks.size() + otherCode.size(),
                  r.coloured,
                  pct(r.coloured).c_str(),
                  identification,
                  selfRoots,
                  rows[2],
                  rows[3],
                  standInOwn,
                  standInBorrowed,
                  standInWhole.size(),
                  r.blankTiles);
    r.brief = line;

    std::ostringstream md;
    md << "# Diagram pictures: what they show\n\n"
       << "Written by the data builder from the code table, the splits and the stroke outlines.\n\n"
       << "| | pictures |\n|---|---:|\n"
       << "| all list characters | " << specs.size() << " |\n"
       << "| with a split (roots on tiles) | " << withSplit << " |\n"
       << "| of them ties (several splits rank equally) | " << ties << " |\n"
       << "| of them stroke-complete (the split gives every stroke, root by root) | " << strokeComplete << " |\n"
       << "| fallbacks: no split, character and code only | " << fallbacks.size() << " |\n"
       << "| fallbacks: the split is for another code | " << otherCode.size() << " |\n"
       << "| strokes coloured by root | " << r.coloured << " (" << pct(r.coloured) << ") |\n"
       << "| with an identification-letter tile | " << identification << " |\n"
       << "| roots of their own (key and strokes on tiles) | " << selfRoots << " |\n"
       << "| tiles in one row / two rows / three rows | " << rows[1] << " / " << rows[2] << " / " << rows[3] << " |\n"
       << "| more tiles than fit at full size | " << small << " |\n"
       << "| stand-in root tiles (a glyph of more strokes than its root): cut from the character's outline / "
          "from the glyph's own outline / whole glyph | "
       << standInOwn << " / " << standInBorrowed << " / " << standInWhole.size() << " |\n"
       << "| blank tiles (must be 0) | " << r.blankTiles << " |\n\n";
    md << "## Roots that no face draws\n\n"
       << "Cut from the outline of a character (in brackets): " << Joined(bySource[RootDrawing::Source::Outline])
       << "\n\n"
       << "Shapes of our own: " << Joined(bySource[RootDrawing::Source::Shape]) << "\n\n"
       << "Not drawable: " << Joined(bySource[RootDrawing::Source::None]) << "\n\n";
    std::vector<std::string> ownCuts;
    for (const auto& [glyph, d] : art.standIns()) ownCuts.push_back(glyph + "(" + d.from + ")");
    md << "Glyphs that stand in for part of their character, cut from that character's outline where a picture's "
          "own outline does not fit: "
       << Joined(ownCuts) << "\n\n"
       << "Stand-in glyphs drawn whole: " << Joined(standInWhole, 100000) << "\n\n";
    md << "## Splits of eight roots or more\n\n" << Joined(long8) << "\n\n";
    md << "## Fallbacks\n\n" << Joined(fallbacks) << "\n\n";
    if (!otherCode.empty()) md << "Splits for another code: " << Joined(otherCode) << "\n\n";
    md << "## Split pictures with black strokes\n\n"
       << "No outline, no root for every stroke, or an outline with other strokes than the split's.\n\n"
       << Joined(black, 100000) << "\n";
    if (!blank.empty()) md << "\n## Blank tiles\n\n" << Joined(blank, 100000) << "\n";
    r.markdown = md.str();
    return r;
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
        if (!ReadMaybeBzip2(o.unihan, bytes))
            return Fail("cannot read " + o.unihan + " (.bz2 files go through bzip2 -dc)");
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
    std::map<std::string, std::string> strokeTable;
    if (!o.strokes.empty()) {
        std::ifstream in(o.strokes, std::ios::binary);
        std::vector<SourceEntry> strokeEntries;
        if (!in) return Fail("cannot read " + o.strokes);
        if (!ParseDictionary(in, strokeEntries, error)) return Fail(o.strokes + ": " + error);
        strokeTable = StrokeTable(strokeEntries);
    }

    CodeTable table = DeriveCodeTable(entries);
    if (table.records.empty()) return Fail(o.rime + " gives no character codes");
    if (!o.level2.empty()) {
        std::ifstream in(o.level2, std::ios::binary);
        if (!in) return Fail("cannot read " + o.level2);
        std::map<std::string, std::string> grid;
        std::vector<std::string> changes;
        if (!ParseLevelTwoTable(in, grid, error)) return Fail(o.level2 + ": " + error);
        if (!ApplyLevelTwoTable(table, grid, changes, error)) return Fail(o.level2 + ": " + error);
        std::string text;
        for (const std::string& c : changes) text += (text.empty() ? "" : "; ") + c;
        if (!changes.empty()) std::printf("level-two codes from the standard grid: %s\n", text.c_str());
    }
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
        if (!LoadFonts(o.font, o.fallbackFont, o.codeFont, fonts, error, o.latinFont)) return Fail(error);
        if (fonts.latin.isEmpty())
            std::fprintf(stderr,
                         "qinghe_databuilder: warning: no Latin face at %s: code letters come from %s\n",
                         o.latinFont.c_str(),
                         o.codeFont.c_str());
        std::vector<PictureSpec> specs;
        std::set<std::string> names;
        // Outlines of the characters whose split they fit: they colour the strokes
        // and give the strokes of roots that no face has. Stable addresses for the specs.
        std::map<std::string, Outline> outlines;
        std::map<std::string, Split> used;               // the splits the pictures show
        std::map<std::string, std::string> usedStrokes;  // the stroke table's strokes of the coloured ones
        for (const std::string& ch : characters) {
            const CharRecord* r = table.find(ch);
            const auto split = splits.find(ch);
            if (!r || split == splits.end()) continue;
            if (split->second.fullCode != r->fullCode) {
                ++splitMismatch;  // a split for another code would teach the wrong roots
                continue;
            }
            used.emplace(ch, split->second);
            const auto strokes = strokeTable.find(ch);
            const std::string tableStrokes = strokes == strokeTable.end() ? std::string() : strokes->second;
            if (o.outlines.empty() || SplitStrokes(split->second, tableStrokes).empty()) continue;
            std::ifstream file(fs::path(o.outlines) / fs::u8path(ch + ".json"), std::ios::binary);
            Outline outline;
            if (file && ParseOutline(std::string(std::istreambuf_iterator<char>(file), {}), outline) &&
                OutlineFitsSplit(outline, split->second, tableStrokes)) {
                outlines.emplace(ch, std::move(outline));
                usedStrokes.emplace(ch, tableStrokes);
            }
        }
        RootArt art;
        art.Build(used, outlines, fonts, strokeTable);
        for (const std::string& ch : characters) {
            const CharRecord* r = table.find(ch);
            if (!r) continue;  // BuildLists only lists characters of the table
            PictureSpec s{ch, r->fullCode, r->shortCode1, r->shortCode2, r->shortCode3, nullptr, nullptr, &art};
            const auto split = used.find(ch);
            if (split != used.end()) {
                s.split = &split->second;
                ++withRoots;
                const auto outline = outlines.find(ch);
                if (outline != outlines.end()) {
                    s.outline = &outline->second;
                    s.strokes = usedStrokes[ch];
                }
            }
            specs.push_back(s);
            names.insert(ch + ".wgph");
        }
        const std::vector<std::string> missing = MissingFromKai(characters, fonts);
        if (!missing.empty()) {
            std::string sample;
            for (size_t i = 0; i < missing.size() && i < 20; ++i) sample += missing[i];
            std::fprintf(stderr,
                         "qinghe_databuilder: note: %zu characters are not in the Kai face, drawn from the fallback "
                         "face: %s%s\n",
                         missing.size(),
                         sample.c_str(),
                         missing.size() > 20 ? "..." : "");
        }
        const fs::path vorel = out / "vorel";
        fs::create_directories(vorel, ec);
        // Pictures of characters no longer listed would be stray files.
        for (const auto& entry : fs::directory_iterator(vorel, ec)) {
            if (!names.count(entry.path().filename().string())) fs::remove_all(entry.path(), ec);
        }
        std::vector<PictureStats> stats;
        if (!RenderAll(specs, fonts, vorel.string(), o.jobs, error, &stats)) return Fail(error);
        const PictureReport report = Summarise(specs, stats, splits, art);
        coloured = report.coloured;
        std::printf("%s", report.brief.c_str());
        if (!o.report.empty()) {
            fs::create_directories(fs::path(o.report).parent_path(), ec);
            if (!WriteFile(o.report, report.markdown)) return Fail("cannot write " + o.report);
        }
        if (report.blankTiles > 0)
            return Fail(std::to_string(report.blankTiles) + " tiles have no ink: " + report.blankSample +
                        " (no face, outline or shape of ours draws them)");
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "data.edb %zu records; lists: level1 %zu level2 %zu level3 %zu full-only %zu key-names %zu common %zu "
        "uncommon %zu difficult %zu words2 %zu words3 %zu words4 %zu words5+ %zu; pictures %zu (%zu with roots, "
        "%zu of them with strokes coloured by root, %zu splits ignored for another code); %zu words left out for "
        "their codes; %.1f s\n",
        table.records.size(),
        lists.level1.size(),
        lists.level2.size(),
        lists.level3.size(),
        lists.fullOnly.size(),
        lists.keyNames.size(),
        lists.common.size(),
        lists.uncommon.size(),
        lists.difficult.size(),
        lists.words2.size(),
        lists.words3.size(),
        lists.words4.size(),
        lists.wordsLong.size(),
        o.noPictures ? size_t{0} : characters.size(),
        withRoots,
        coloured,
        splitMismatch,
        lists.ruleMismatches.size(),
        seconds);
    return 0;
}
