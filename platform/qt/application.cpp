// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and what every window relies on: the Chinese font
// substitutions, the default GUI face, the picture limits and the icon.
#include <dlfcn.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <thread>

#include "platform/qt/picture_loader.h"
#include "platform/qt/toolkit_impl.h"

namespace platform::qt {

void InstallFontsAndLimits() {
    // The layout names Windows faces; map them onto the installed CJK faces. One
    // face each: a second one makes Qt ask fontconfig for a whole fallback list
    // at the first use of the face, which costs more than the rest of the font
    // set-up, and the Arphic faces hold every GBK character anyway.
    if (QFont::substitutes(QStringLiteral("宋体")).isEmpty())
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
    if (QFont::substitutes(QStringLiteral("楷体_GB2312")).isEmpty())
        QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN"));
    InstallPictureLimits();
    detail::InstallAccessibleRoles();
}

namespace {

// Fontconfig reads its configuration files and font caches the first time any
// font is asked for, which comes while the main window is built. Nothing of Qt
// waits for it before then: loading it beside the connection to the window
// system takes it off the way to the first window. The library is already
// loaded with Qt's GUI module; looked up, not linked, so that nothing changes
// where it is missing.
std::unique_ptr<QApplication> MakeApplicationWhileFontsLoad(int& argc, char** argv) {
    using FcInitFunction = int (*)();
    auto* fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    std::thread fonts;
    if (fcInit) fonts = std::thread(fcInit);
    auto application = std::make_unique<QApplication>(argc, argv);
    // Joined before any font is used: a second, concurrent start would load it all again.
    if (fonts.joinable()) fonts.join();
    return application;
}

}  // namespace

QString InstalledFace(const QString& face) {
    const QStringList substitutes = QFont::substitutes(face);
    if (substitutes.isEmpty()) return face;
    // The substitution table keeps its names in lower case; the windows show the face's own spelling.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(substitutes.first(), Qt::CaseInsensitive) == 0) return family;
    return face;
}

QtApplication::QtApplication(int& argc, char** argv) : app_(MakeApplicationWhileFontsLoad(argc, argv)) {
    InstallFontsAndLimits();
    // The default GUI face of a Chinese desktop is the Song face the layout
    // already uses; one face fewer also keeps a few megabytes of font tables
    // out of memory.
    // Named by the installed face itself where there is one: by the Windows name
    // Qt would search every installed face for that name before taking the
    // substitute, for each size and script the windows use.
    QFont gui(InstalledFace(QStringLiteral("宋体")));
    gui.setPixelSize(12);
    // The CJK faces carry heavy hinting programs: running them for every glyph
    // laid out and drawn costs about 4 ms before the first item can appear.
    // Every font of the windows derives from this one.
    gui.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(gui);
    QIcon icon;
    for (const char* res : {kIconResource, kIcon48Resource}) AddPngToIcon(icon, res);
    // The 2x icons only where they show: at 1x they would be decoded for nothing.
    if (qApp->devicePixelRatio() > 1 && Have2xPictures())
        for (const char* res : {kIcon2xResource, kIcon48x2Resource}) AddPngToIcon(icon, res);
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

QtApplication::~QtApplication() = default;

QImage ReadResourceImage(const char* resource, const char* format) {
    QImageReader reader(QString::fromLatin1(resource), format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void AddPngToIcon(QIcon& icon, const char* resource) {
    const QImage image = ReadResourceImage(resource, "png");
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
}

QApplication& QtApplication::application() { return *app_; }

}  // namespace platform::qt
