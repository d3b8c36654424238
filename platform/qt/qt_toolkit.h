// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window toolkit on Qt 6 Widgets. Windows are built from the layout tables
// of ui/layout.h; controls are addressed by (window, name). Texts cross this
// boundary as GBK and are converted here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>

#include "platform/toolkit.h"

class QApplication;
class QTimer;
class QWidget;

namespace platform::qt {

// Owns the QApplication and sets up what every window relies on: the Chinese
// font substitutions, the default GUI font, the picture size limit and the icon.
class QtApplication {
public:
    QtApplication(int& argc, char** argv);
    ~QtApplication();
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    QApplication& application();

private:
    std::unique_ptr<QApplication> app_;
};

class QtToolkit final : public platform::Toolkit {
public:
    QtToolkit();  // needs a live QApplication
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    void setEventSink(platform::EventSink* sink);

    // Queues a callable onto the GUI thread; safe to call from any thread, and
    // a no-op once the toolkit is gone.
    std::function<void(std::function<void()>)> guiPoster();
    // The same, but the call runs once the repaints asked for so far (and around
    // the post) are painted: for work that must not delay what the learner sees.
    std::function<void(std::function<void()>)> afterPaintPoster();

    // platform::Toolkit
    bool loadWindow(WindowId window, bool modal) override;
    int runMessageLoop() override;
    std::string windowTitle(WindowId window) override;
    void setWindowTitle(WindowId window, const std::string& title) override;
    void setWindowHeight(WindowId window, int outerHeight) override;

    std::string caption(const Ctl& control) override;
    void setCaption(const Ctl& control, const std::string& text) override;
    std::string content(const Ctl& edit) override;
    void setContent(const Ctl& edit, const std::string& text) override;
    bool checked(const Ctl& checkBox) override;
    void setChecked(const Ctl& checkBox, bool on) override;
    void setVisible(const Ctl& control, bool visible) override;
    void setTimerPeriod(const Ctl& timer, int ms) override;
    void setFocus(const Ctl& control) override;
    void setPaneText(const Ctl& statusBar, int pane, const std::string& text) override;

    int messageBox(const std::string& text, const std::string& caption) override;
    void beep() override;

    PictureHandle loadPicture(const std::string& path) override;
    void drawPicture(const Ctl& canvas, const Picture& picture, int x, int y) override;
    void clearCanvas(const Ctl& canvas) override;
    void drawLine(const Ctl& canvas, int x1, int y1, int x2, int y2) override;
    void writeText(const Ctl& canvas, const std::string& text) override;

    std::string executableDir() override;
    std::string readWholeFile(const std::string& path) override;
    std::vector<std::string> listFiles(const std::string& dir, const std::string& pattern) override;
    std::string readSetting(const std::string& iniPath, const std::string& section, const std::string& key) override;
    void openItem(const std::string& path) override;
    void openWebAddress(const std::string& address) override;

    // Inspection, for tests and scripted runs. nullptr / null image when absent.
    QWidget* window(WindowId window) const;
    QWidget* widget(const Ctl& control) const;  // timers are not widgets: see timer()
    QTimer* timer(const Ctl& control) const;
    QImage canvasImage(const Ctl& canvas) const;
    QPoint writingPosition(const Ctl& canvas) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace platform::qt
