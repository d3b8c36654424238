// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Qt toolkit's own files share: the windows and controls it built,
// text and colour conversion, and the picture resources. Not for outside use.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include "platform/file_services.h"
#include "platform/gbk.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/widgets.h"

namespace platform::qt {

inline constexpr const char* kChartResource = ":/qinghe/keyboard_chart.ppm";
inline constexpr const char* kIconResource = ":/qinghe/icon64.png";
inline constexpr const char* kIcon48Resource = ":/qinghe/icon48.png";
inline constexpr const char* kChart2xResource = ":/qinghe/keyboard_chart@2x.ppm";
inline constexpr const char* kIcon2xResource = ":/qinghe/icon128.png";
inline constexpr const char* kIcon48x2Resource = ":/qinghe/icon96.png";
// The binary resource file beside the program that holds the three 2x pictures.
inline constexpr const char* kPictures2xFile = "qinghe@2x.rcc";

// Registers the 2x pictures file found in directory (a native path); false if it
// is missing, damaged or lacks one of the pictures.
bool Register2xPictures(const QString& directory);
// Whether the 2x pictures are at hand; the first call registers the file beside
// the program unless they already are. Only for a device pixel ratio above 1.
bool Have2xPictures();

// Our own pictures, read in the format they are in: a reader left to find the
// format itself loads every image plugin installed to ask it (half a megabyte
// at start-up, for pictures the built-in readers decode).
QImage ReadResourceImage(const char* resource, const char* format);
void AddPngToIcon(QIcon& icon, const char* resource);

inline QString toQt(const std::string& gbkText) { return QString::fromStdString(gbk::ToUtf8(gbkText)); }
inline std::string fromQt(const QString& text) { return gbk::FromUtf8(text.toStdString()); }

// What the windows and pictures rely on, whoever created the QApplication.
void InstallFontsAndLimits();
// The installed face that stands in for a face name of the layout ("宋体"), or the name itself.
QString InstalledFace(const QString& face);

// Logs a file service's reason on the qinghe.files category.
void reportFileFailure(std::string_view line);

struct PostTarget {
    std::mutex mutex;
    QObject* object = nullptr;
    int fontReleases = 0;  // late calls that gave back the font pages; GUI thread only
};

struct QtToolkit::Impl {
    struct Control {
        ui::Kind kind;
        QPointer<QObject> object;
        std::string caption;  // GBK as last set, so a caption reads back byte for byte
    };
    struct Window {
        QPointer<QWidget> widget;
        std::map<std::string, Control, std::less<>> controls;
        int outerWidth = 0;
        int outerHeight = 0;
    };

    EventSink* sink = nullptr;
    Window windows[2];
    FileServices files{reportFileFailure};
    std::shared_ptr<PostTarget> post = std::make_shared<PostTarget>();
    bool fontReleasePosted = false;  // the late call behind the main window's first paint

    Window& win(WindowId id) { return windows[id == WindowId::Main ? 0 : 1]; }
    const Window& win(WindowId id) const { return windows[id == WindowId::Main ? 0 : 1]; }

    const Control* find(const Ctl& c) const {
        const Window& w = win(c.window);
        if (!w.widget) return nullptr;
        auto it = w.controls.find(c.name);
        if (it == w.controls.end() || !it->second.object) return nullptr;
        return &it->second;
    }
    Control* find(const Ctl& c) { return const_cast<Control*>(std::as_const(*this).find(c)); }

    template <class T>
    T* as(const Ctl& c) const {
        const Control* control = find(c);
        return control ? qobject_cast<T*>(control->object.data()) : nullptr;
    }
    // Our own widget classes carry no meta-object, so they are told apart by kind.
    detail::Canvas* canvas(const Ctl& c) const {
        const Control* control = find(c);
        return control && control->kind == ui::Kind::Canvas ? static_cast<detail::Canvas*>(control->object.data())
                                                            : nullptr;
    }
    detail::StatusBar* statusBar(const Ctl& c) const {
        const Control* control = find(c);
        return control && control->kind == ui::Kind::StatusBar ? static_cast<detail::StatusBar*>(control->object.data())
                                                               : nullptr;
    }

    void destroy(WindowId id) {
        Window& w = win(id);
        delete w.widget.data();
        w.widget = nullptr;
        w.controls.clear();
    }

    // Frame geometry (window_frame.cpp).
    QSize frame(WindowId id) const;
    void applyOuterSize(WindowId id);
    void centre(WindowId id);
    void fitOnEveryActivation(WindowId id);

    // Building from the layout tables (window_builder.cpp).
    void build(WindowId id);
    QWidget* makeControl(WindowId id, QWidget* parent, const ui::ControlSpec& c, const ui::WindowSpec& layout);
};

}  // namespace platform::qt
