// SPDX-License-Identifier: GPL-3.0-or-later
// qinghe_splits: derives the root split of every practice-list character and
// keeps only those that reproduce the character's full code.
//
//   qinghe_splits --data DIR --rime FILE --strokes FILE --unihan DIR [--chise FILE]
//                 [--outlines DIR]
//                 --out splits.tsv --report splits-report.md [--explain CHARS [--limit N]]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tools/splits/generate.h"
#include "tools/splits/utf8.h"

namespace {

int Usage() {
    std::cerr
        << "usage: qinghe_splits --data DIR --rime FILE --strokes FILE --unihan DIR [--chise FILE] [--outlines DIR]\n"
           "                     --out FILE --report FILE [--explain CHARS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0) return Usage();
        args[name.substr(2)] = argv[i + 1];
    }
    if (argc % 2 == 0) return Usage();
    for (const char* need : {"data", "rime", "strokes", "unihan"})
        if (!args.count(need)) return Usage();

    const auto started = std::chrono::steady_clock::now();
    splits::Inputs in;
    in.dataDir = args["data"];
    in.rimePath = args["rime"];
    in.strokesPath = args["strokes"];
    in.unihanDir = args["unihan"];
    if (args.count("chise")) in.chisePath = args["chise"];
    if (args.count("outlines")) in.outlinesDir = args["outlines"];
    splits::Generator gen;
    std::string error;
    if (!gen.Load(in, &error)) {
        std::cerr << "qinghe_splits: " << error << "\n";
        return 1;
    }

    if (args.count("explain")) {
        const size_t limit = args.count("limit") ? std::stoul(args["limit"]) : 12;
        for (char32_t c : splits::Decode(args["explain"])) std::cout << gen.Explain(c, limit);
        if (!args.count("out")) return 0;
    }
    if (!args.count("out") || !args.count("report")) return Usage();

    const splits::Results& results = gen.RunAll();
    std::ofstream out(args["out"], std::ios::binary);
    out << splits::FormatTable(results, gen.strokes());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ofstream report(args["report"], std::ios::binary);
    report << gen.FormatReport(results);
    if (!out || !report) {
        std::cerr << "qinghe_splits: cannot write the output files\n";
        return 1;
    }
    const auto s = gen.Summary(results);
    std::fprintf(stderr, "qinghe_splits: %s (%.1f s)\n", s.c_str(), seconds);
    return 0;
}
