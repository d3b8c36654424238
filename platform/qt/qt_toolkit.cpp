// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's front: windows loaded and shown, control properties, events,
// dialogs, canvases and the desktop. Building, frame geometry, pictures and
// files each live in a file of their own.
#include "platform/qt/qt_toolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include "platform/qt/log_categories.h"
#include "platform/qt/picture_loader.h"
#include "platform/qt/toolkit_impl.h"
#include "platform/resident_pages.h"

namespace platform::qt {
namespace {

using detail::Canvas;
using detail::FilterLineEdit;
using detail::LookupDialog;
using detail::StatusBar;

// Labels take CR LF line breaks from the program; Qt breaks lines at LF alone.
QString labelText(const std::string& gbkText) {
    QString s = toQt(gbkText);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// A call posted behind the widgets' repaints: Qt posts its update requests at
// low priority, so a call posted at that priority runs after those queued before
// it; posted twice, it also runs after those that the code around the first
// post asked for.
class LateCall final : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    LateCall(std::function<void()> fn, int hops) : QEvent(kind()), fn_(std::move(fn)), hops_(hops) {}
    std::function<void()> fn_;
    int hops_;
};

class PostReceiver final : public QObject {
protected:
    void customEvent(QEvent* event) override {
        if (event->type() != LateCall::kind()) return;
        auto* call = static_cast<LateCall*>(event);
        if (call->hops_ > 1)
            QCoreApplication::postEvent(
                this, new LateCall(std::move(call->fn_), call->hops_ - 1), Qt::LowEventPriority);
        else
            call->fn_();
    }
};

}  // namespace

QtToolkit::QtToolkit() : d_(std::make_unique<Impl>()) {
    InstallFontsAndLimits();
    d_->post->object = new PostReceiver;
}

QtToolkit::~QtToolkit() {
    d_->destroy(WindowId::Lookup);
    d_->destroy(WindowId::Main);
    QObject* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(d_->post->mutex);
        target = d_->post->object;
        d_->post->object = nullptr;
    }
    delete target;  // drops whatever was still queued for it
}

void QtToolkit::setEventSink(EventSink* sink) { d_->sink = sink; }

std::function<void(std::function<void()>)> QtToolkit::guiPoster() {
    std::shared_ptr<PostTarget> target = d_->post;
    return [target](std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->object && fn) QMetaObject::invokeMethod(target->object, std::move(fn), Qt::QueuedConnection);
    };
}

std::function<void(std::function<void()>)> QtToolkit::afterPaintPoster() {
    std::shared_ptr<PostTarget> target = d_->post;
    return [target](std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->object || !fn) return;
        // Late work (opening the sound device and loading its libraries) is what
        // follows the first paints: the font pages read for them are given back
        // first, the first two times, so that memory's peak stays that of the
        // first screen.
        auto late = [target, fn = std::move(fn)] {
            if (target->fontReleases < 2) {
                ++target->fontReleases;
                const int n = ReleaseFontFilePages();
                qCDebug(lcFiles) << "font file mappings released:" << n;
            }
            fn();
        };
        QCoreApplication::postEvent(target->object, new LateCall(std::move(late), 2), Qt::LowEventPriority);
    };
}

bool QtToolkit::loadWindow(WindowId window, bool modal) {
    d_->build(window);
    QPointer<QWidget> w = d_->win(window).widget;
    if (d_->sink) d_->sink->onCreate(window);
    if (!w) return false;
    if (window == WindowId::Lookup && modal) {
        auto* dialog = static_cast<LookupDialog*>(w.data());
        dialog->exec();  // application modal; timers elsewhere keep ticking in its loop
        if (d_->win(window).widget == w) d_->destroy(window);
        return true;
    }
    if (window == WindowId::Lookup) w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    // The frame is known only once the window is on screen.
    d_->applyOuterSize(window);
    w->activateWindow();
    if (window == WindowId::Main && !d_->fontReleasePosted) {
        // Once the window has painted its texts, the pages of the font files
        // read for them are given back; glyphs read later come in one by one.
        // The first two late calls give them back, so an empty one is enough.
        d_->fontReleasePosted = true;
        afterPaintPoster()([] {});
    }
    return true;
}

int QtToolkit::runMessageLoop() {
    if (!d_->win(WindowId::Main).widget) return 0;
    return QApplication::exec();
}

std::string QtToolkit::windowTitle(WindowId window) {
    const QWidget* w = d_->win(window).widget;
    return w ? fromQt(w->windowTitle()) : std::string();
}

void QtToolkit::setWindowTitle(WindowId window, const std::string& title) {
    if (QWidget* w = d_->win(window).widget) w->setWindowTitle(toQt(title));
}

std::string QtToolkit::caption(const Ctl& control) {
    const Impl::Control* c = d_->find(control);
    if (!c) return {};
    if (c->kind == ui::Kind::Edit) return content(control);
    return c->caption;
}

void QtToolkit::setCaption(const Ctl& control, const std::string& text) {
    Impl::Control* c = d_->find(control);
    if (!c) return;
    switch (c->kind) {
    case ui::Kind::Button:
    case ui::Kind::CheckBox: static_cast<QAbstractButton*>(c->object.data())->setText(toQt(text)); break;
    case ui::Kind::Label: static_cast<QLabel*>(c->object.data())->setText(labelText(text)); break;
    case ui::Kind::Edit: setContent(control, text); return;
    default: return;
    }
    c->caption = text;
}

std::string QtToolkit::content(const Ctl& edit) {
    auto* e = d_->as<QLineEdit>(edit);
    return e ? fromQt(e->text()) : std::string();
}

void QtToolkit::setContent(const Ctl& edit, const std::string& text) {
    if (auto* e = d_->as<QLineEdit>(edit)) e->setText(toQt(text));
}

bool QtToolkit::checked(const Ctl& checkBox) {
    auto* b = d_->as<QAbstractButton>(checkBox);
    return b && b->isChecked();
}

// A button that is checked stays pressed: the running list's button is marked so.
void QtToolkit::setChecked(const Ctl& checkBox, bool on) {
    auto* b = d_->as<QAbstractButton>(checkBox);
    if (!b) return;
    if (!b->isCheckable()) {
        if (!on) return;
        b->setCheckable(true);
    }
    b->setChecked(on);
}

void QtToolkit::setVisible(const Ctl& control, bool visible) {
    if (auto* w = d_->as<QWidget>(control)) w->setVisible(visible);
}

void QtToolkit::setTimerPeriod(const Ctl& timer, int ms) {
    auto* t = d_->as<QTimer>(timer);
    if (!t) return;
    if (ms <= 0) {
        t->stop();
        return;
    }
    // QTimer::setInterval restarts a running timer; the same period again must keep its rhythm.
    if (t->isActive() && t->interval() == ms) return;
    t->start(ms);
}

void QtToolkit::setFocus(const Ctl& control) {
    if (auto* w = d_->as<QWidget>(control)) w->setFocus(Qt::OtherFocusReason);
}

void QtToolkit::setPaneText(const Ctl& statusBar, int pane, const std::string& text) {
    StatusBar* bar = d_->statusBar(statusBar);
    if (!bar) return;
    if (QLabel* label = bar->pane(pane)) label->setText(toQt(text));
}

int QtToolkit::messageBox(const std::string& text, const std::string& caption) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = d_->win(WindowId::Main).widget;
    const std::string title = caption.empty() ? gbk::G("信息：") : caption;
    QMessageBox box(QMessageBox::NoIcon, toQt(title), toQt(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;  // OK, the only button
}

void QtToolkit::beep() {
    QApplication::beep();
    // The bell is the sign of a refused code letter; many desktops mute it.
    if (auto* e = dynamic_cast<FilterLineEdit*>(d_->as<QLineEdit>(ui::main::kEdit1))) e->showRefusal();
}

PictureHandle QtToolkit::loadPicture(const std::string& path) { return LoadPicture(path); }

void QtToolkit::drawPicture(const Ctl& canvas, const Picture& picture, int x, int y) {
    Canvas* c = d_->canvas(canvas);
    const QImage* image = ImageOf(picture);
    if (c && image) c->drawImage(*image, x, y);
}

void QtToolkit::clearCanvas(const Ctl& canvas) {
    if (Canvas* c = d_->canvas(canvas)) c->clear();
}

void QtToolkit::drawLine(const Ctl& canvas, int x1, int y1, int x2, int y2) {
    if (Canvas* c = d_->canvas(canvas)) c->drawLine(x1, y1, x2, y2);
}

void QtToolkit::writeText(const Ctl& canvas, const std::string& text) {
    if (Canvas* c = d_->canvas(canvas)) c->writeText(toQt(text));
}

std::string QtToolkit::executableDir() { return d_->files.executableDir(); }

std::string QtToolkit::readWholeFile(const std::string& path) { return d_->files.readWholeFile(path); }

std::vector<std::string> QtToolkit::listFiles(const std::string& dir, const std::string& pattern) {
    return d_->files.listFiles(dir, pattern);
}

std::string QtToolkit::readSetting(const std::string& iniPath, const std::string& section, const std::string& key) {
    return d_->files.readSetting(iniPath, section, key);
}

void QtToolkit::openItem(const std::string& path) {
    const std::string utf8 = d_->files.nameForOtherPrograms(path);
    if (utf8.empty()) return;
    // A name that is no UTF-8 cannot be passed on as a URL without naming something else.
    const QString local = QString::fromStdString(utf8);
    if (local.toStdString() != utf8) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(local));
}

void QtToolkit::openWebAddress(const std::string& address) {
    if (address.empty()) return;
    QDesktopServices::openUrl(QUrl(toQt(address)));
}

QWidget* QtToolkit::window(WindowId window) const { return d_->win(window).widget; }

QWidget* QtToolkit::widget(const Ctl& control) const { return d_->as<QWidget>(control); }

QTimer* QtToolkit::timer(const Ctl& control) const { return d_->as<QTimer>(control); }

QImage QtToolkit::canvasImage(const Ctl& canvas) const {
    const Canvas* c = d_->canvas(canvas);
    return c ? c->image() : QImage();
}

QPoint QtToolkit::writingPosition(const Ctl& canvas) const {
    const Canvas* c = d_->canvas(canvas);
    return c ? c->writingPosition() : QPoint();
}

}  // namespace platform::qt
