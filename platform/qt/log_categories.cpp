// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/log_categories.h"

#include <string_view>

#include "platform/qt/toolkit_impl.h"

namespace platform::qt {

// Reasons go out at info level; a category that starts at warning keeps them
// quiet until a logging rule switches it on.
Q_LOGGING_CATEGORY(lcPictures, "qinghe.pictures", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "qinghe.files", QtWarningMsg)

void reportFileFailure(std::string_view line) {
    qCInfo(lcFiles).noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace platform::qt
