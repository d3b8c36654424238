// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window-toolkit services the drill needs, as a narrow interface. The Qt
// adapter (platform/qt) implements it for the program; tests use a fake that
// records what was drawn and written. Every text crossing this interface is
// GBK bytes; the adapter converts at its edge. Paths are GBK texts too and are
// turned into UTF-8 file names by the adapter (platform/file_services.h does
// that for the file and settings services, with no toolkit).
#include <memory>
#include <string>
#include <vector>

#include "ui/layout.h"

namespace platform {

using ui::Ctl;
using ui::WindowId;

// A decoded picture; released when the handle goes out of scope.
class Picture {
public:
    virtual ~Picture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};
using PictureHandle = std::unique_ptr<Picture>;

// Events the toolkit raises, routed to the program's handlers by name.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void onClick(const Ctl& control) = 0;             // button or check box (already toggled)
    virtual void onDoubleClick(const Ctl& control) = 0;       // status bar
    virtual bool onCharacter(const Ctl& edit, int code) = 0;  // false refuses the character
    virtual void onTick(const Ctl& timer) = 0;
    virtual void onFirstActivation(WindowId window) = 0;
    virtual void onCreate(WindowId window) = 0;  // after creation, before it is shown
};

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Windows. Loading a modal window returns when it has been closed; loading the
    // main window creates and shows it. runMessageLoop returns when the main window closes.
    virtual bool loadWindow(WindowId window, bool modal) = 0;
    virtual int runMessageLoop() = 0;
    virtual std::string windowTitle(WindowId window) = 0;
    virtual void setWindowTitle(WindowId window, const std::string& title) = 0;
    virtual void setWindowHeight(WindowId window, int outerHeight) = 0;

    // Control properties.
    virtual std::string caption(const Ctl& control) = 0;
    virtual void setCaption(const Ctl& control, const std::string& text) = 0;
    virtual std::string content(const Ctl& edit) = 0;
    virtual void setContent(const Ctl& edit, const std::string& text) = 0;
    virtual bool checked(const Ctl& checkBox) = 0;
    virtual void setChecked(const Ctl& checkBox, bool on) = 0;
    virtual void setVisible(const Ctl& control, bool visible) = 0;
    virtual void setTimerPeriod(const Ctl& timer, int ms) = 0;  // same period again: no restart; 0 stops
    virtual void setFocus(const Ctl& control) = 0;
    virtual void setPaneText(const Ctl& statusBar, int pane, const std::string& text) = 0;

    // Dialogs and sound.
    virtual int messageBox(const std::string& text, const std::string& caption) = 0;
    virtual void beep() = 0;

    // Canvases keep a backing image.
    virtual PictureHandle loadPicture(const std::string& path) = 0;  // nullptr: no picture
    virtual void drawPicture(const Ctl& canvas, const Picture& picture, int x, int y) = 0;
    virtual void clearCanvas(const Ctl& canvas) = 0;
    virtual void drawLine(const Ctl& canvas, int x1, int y1, int x2, int y2) = 0;
    virtual void writeText(const Ctl& canvas, const std::string& text) = 0;

    // Desktop and files.
    virtual std::string executableDir() = 0;                         // without a trailing separator
    virtual std::string readWholeFile(const std::string& path) = 0;  // empty when unreadable
    virtual std::vector<std::string> listFiles(const std::string& dir,
                                               const std::string& pattern) = 0;  // sorted names, files only
    virtual std::string readSetting(const std::string& iniPath, const std::string& section, const std::string& key) = 0;
    virtual void openItem(const std::string& path) = 0;  // default action, maximised
    virtual void openWebAddress(const std::string& address) = 0;
};

// The native path separator, as a GBK text.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace platform
