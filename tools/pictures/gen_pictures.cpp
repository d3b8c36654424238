// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the pictures that ship inside the program: the root keyboard chart and
// the program icon.
//
//   gen_pictures --roots FILE --out DIR [--font FAMILY]
//
// Writes DIR/keyboard_chart.png, DIR/keyboard_chart.ppm (the same pixels,
// uncompressed: the program decodes it in a fifteenth of the time),
// DIR/icon64.png, DIR/icon48.png, DIR/icon.svg, and for high-density screens
// the same pictures at twice the size: DIR/keyboard_chart@2x.png,
// DIR/keyboard_chart@2x.ppm, DIR/icon128.png, DIR/icon96.png.
// The output depends only on the roots file, the fonts and this program, so
// repeated runs give the same bytes.

#include "chart.h"
#include "icon.h"
#include "roots.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// A sans face stays legible at the small root sizes; the Ming face is the
// second choice.
const char* const kFontFamilies[] = {"Noto Sans CJK SC", "AR PL UMing CN"};

int Fail(const QString& message) {
    std::fprintf(stderr, "gen_pictures: %s\n", qPrintable(message));
    return 1;
}

bool WriteImage(const QImage& image, const QString& path, const char* format, QString* error) {
    QImageWriter writer(path, format);
    if (!writer.write(image)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs fonts but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString rootsPath;
    QString outDir;
    QString family;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == "--roots" || a == "--out" || a == "--font") && i + 1 < args.size()) {
            QString& target = a == "--roots" ? rootsPath : a == "--out" ? outDir : family;
            target = args[++i];
        } else {
            return Fail(QStringLiteral("usage: gen_pictures --roots FILE --out DIR [--font FAMILY]"));
        }
    }
    if (rootsPath.isEmpty() || outDir.isEmpty()) {
        return Fail(QStringLiteral("usage: gen_pictures --roots FILE --out DIR [--font FAMILY]"));
    }

    const QStringList installed = QFontDatabase::families();
    if (family.isEmpty()) {
        for (const char* candidate : kFontFamilies) {
            if (installed.contains(QLatin1String(candidate))) {
                family = QLatin1String(candidate);
                break;
            }
        }
        if (family.isEmpty()) {
            return Fail(QStringLiteral(
                            "no CJK font found: install fonts-noto-cjk or fonts-arphic-uming (need \"%1\" or \"%2\")")
                            .arg(QLatin1String(kFontFamilies[0]), QLatin1String(kFontFamilies[1])));
        }
    } else if (!installed.contains(family)) {
        return Fail(QStringLiteral("font family \"%1\" is not installed").arg(family));
    }

    pictures::RootTable roots;
    QString error;
    if (!pictures::LoadRoots(rootsPath, &roots, &error)) return Fail(error);

    if (!QDir().mkpath(outDir)) return Fail(QStringLiteral("cannot create %1").arg(outDir));
    const QDir dir(outDir);

    QImage chart;
    QImage chart2x;
    try {
        chart = pictures::DrawKeyboardChart(roots, family);
        chart2x = pictures::DrawKeyboardChart(roots, family, 2);
    } catch (const std::exception& e) {
        return Fail(QStringLiteral("%1: %2").arg(rootsPath, QString::fromUtf8(e.what())));
    }
    if (!WriteImage(chart, dir.filePath("keyboard_chart.png"), "png", &error) ||
        !WriteImage(chart, dir.filePath("keyboard_chart.ppm"), "ppm", &error) ||
        !WriteImage(chart2x, dir.filePath("keyboard_chart@2x.png"), "png", &error) ||
        !WriteImage(chart2x, dir.filePath("keyboard_chart@2x.ppm"), "ppm", &error)) {
        return Fail(error);
    }
    for (const int size : {64, 48, 128, 96}) {
        if (!WriteImage(
                pictures::RenderIcon(size), dir.filePath(QStringLiteral("icon%1.png").arg(size)), "png", &error)) {
            return Fail(error);
        }
    }
    QFile svg(dir.filePath("icon.svg"));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(pictures::IconSvg()) < 0 || !svg.flush()) {
        return Fail(QStringLiteral("cannot write %1").arg(svg.fileName()));
    }
    return 0;
}
