// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a picture or a file gave nothing, for whoever looks into a fault: off by
// default, switched on with QT_LOGGING_RULES="qinghe.pictures=true" (or
// "qinghe.files=true", "qinghe.*=true"). The program itself never shows these.
#include <QLoggingCategory>

namespace platform::qt {

Q_DECLARE_LOGGING_CATEGORY(lcPictures)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)

}  // namespace platform::qt
