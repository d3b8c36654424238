// SPDX-License-Identifier: GPL-3.0-or-later
// Diagram pictures of every format, loaded the way the program loads them:
// QtToolkit::loadPicture on a file. Whatever the bytes, the answer is a picture
// within the size cap or no picture, without a big allocation (libFuzzer's
// malloc limit turns one into a failure).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/pcx.h"
#include "platform/qt/picture_check.h"
#include "platform/qt/qt_toolkit.h"

namespace {

std::string g_dir;
std::unique_ptr<platform::qt::QtApplication> g_app;
std::unique_ptr<platform::qt::QtToolkit> g_toolkit;

void tearDown() {
    g_toolkit.reset();
    g_app.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_app = std::make_unique<platform::qt::QtApplication>(*argc, *argv);
    g_toolkit = std::make_unique<platform::qt::QtToolkit>();
    std::string pattern = (std::filesystem::temp_directory_path() / "qinghe-fuzz-pic-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    g_dir = pattern;
    std::atexit(tearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The completeness check is pure and must answer for any bytes.
    (void)platform::qt::PictureLooksComplete(bytes);

    // The path is plain ASCII, which is GBK as it stands.
    const std::string path = g_dir + "/x.wgph";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, data, size) == static_cast<ssize_t>(size));
    ::close(fd);

    if (platform::PictureHandle picture = g_toolkit->loadPicture(path)) {
        FUZZ_CHECK(picture->width() >= 1 && picture->width() <= platform::pcx::kMaxSide);
        FUZZ_CHECK(picture->height() >= 1 && picture->height() <= platform::pcx::kMaxSide);
    }
    return 0;
}
