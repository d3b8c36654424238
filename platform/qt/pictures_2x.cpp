// SPDX-License-Identifier: GPL-3.0-or-later
// The 2x chart and icons live in a binary resource file beside the program, not
// in the executable: at 1x they would otherwise be paged in around the data
// every start reads. The file is registered only when a high-density screen
// first asks for a 2x picture.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QResource>

#include "platform/qt/toolkit_impl.h"

namespace platform::qt {

bool Register2xPictures(const QString& directory) {
    const QString file = QDir(directory).filePath(QString::fromLatin1(kPictures2xFile));
    if (!QFile::exists(file) || !QResource::registerResource(file)) return false;
    // A file that registers but lacks the pictures is of no use.
    for (const char* res : {kChart2xResource, kIcon2xResource, kIcon48x2Resource}) {
        if (!QFile::exists(QString::fromLatin1(res))) {
            QResource::unregisterResource(file);
            return false;
        }
    }
    return true;
}

bool Have2xPictures() {
    // Tried once: a missing or damaged file leaves the 1x pictures in use.
    static const bool ready = QFile::exists(QString::fromLatin1(kChart2xResource)) ||
                              Register2xPictures(QCoreApplication::applicationDirPath());
    return ready || QFile::exists(QString::fromLatin1(kChart2xResource));
}

}  // namespace platform::qt
