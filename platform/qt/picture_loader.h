// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures from files, their format told by content alone (every diagram is
// named *.wgph). Anything missing, cut short, foreign, too large or too costly
// to decode gives no picture, and says why on the qinghe.pictures category.
#include <string>

#include <QImage>

#include "platform/toolkit.h"

namespace platform::qt {

// The decoder's own allocation limit; called once the application exists.
void InstallPictureLimits();

PictureHandle LoadPicture(const std::string& gbkPath);  // nullptr: no picture

// The decoded image of a picture LoadPicture made; nullptr for any other.
const QImage* ImageOf(const Picture& picture);

}  // namespace platform::qt
