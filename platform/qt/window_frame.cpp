// SPDX-License-Identifier: GPL-3.0-or-later
// Fits each window's client area to the outer size the layout gives, whatever
// frame the window manager puts around it, and centres it on its screen.
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/qt/toolkit_impl.h"

namespace platform::qt {
namespace {

// Window managers report the frame only once the window is mapped, often after
// show() returns; each activation re-fits the client area to the outer size.
class ActivationWatcher final : public QObject {
public:
    ActivationWatcher(QObject* parent, std::function<void()> onActivate)
        : QObject(parent), onActivate_(std::move(onActivate)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) onActivate_();
        return false;
    }

private:
    std::function<void()> onActivate_;
};

// Without a frame (offscreen, a bare X server) keep the proportions of the
// layout's own client area.
QSize assumedFrame(WindowId id) { return id == WindowId::Main ? QSize(6, 48) : QSize(6, 32); }

}  // namespace

// Frame and title bar, where the window system reports them.
QSize QtToolkit::Impl::frame(WindowId id) const {
    const QWidget* w = win(id).widget;
    if (w && w->isVisible()) {
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        const QSize f(outer.width() - inner.width(), outer.height() - inner.height());
        if (f.height() >= 16) return f;  // a real title bar
    }
    return assumedFrame(id);
}

void QtToolkit::Impl::applyOuterSize(WindowId id) {
    Window& w = win(id);
    if (!w.widget) return;
    const QSize f = frame(id);
    w.widget->setFixedSize(w.outerWidth - f.width(), w.outerHeight - f.height());
    if (auto* main = dynamic_cast<detail::MainWindow*>(w.widget.data())) main->dockStatusBar();
}

void QtToolkit::Impl::centre(WindowId id) {
    Window& w = win(id);
    QScreen* screen = w.widget->screen() ? w.widget->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    w.widget->move(area.center() - QPoint(w.outerWidth / 2, w.outerHeight / 2));
}

void QtToolkit::Impl::fitOnEveryActivation(WindowId id) {
    QWidget* top = win(id).widget;
    top->installEventFilter(new ActivationWatcher(top, [this, id] { applyOuterSize(id); }));
}

void QtToolkit::setWindowHeight(WindowId window, int outerHeight) {
    Impl::Window& w = d_->win(window);
    if (!w.widget || outerHeight <= 0) return;
    w.outerHeight = outerHeight;
    d_->applyOuterSize(window);
}

}  // namespace platform::qt
