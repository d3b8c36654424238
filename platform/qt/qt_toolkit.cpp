// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/qt_toolkit.h"

#include <map>
#include <mutex>
#include <utility>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QtPlugin>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/ini.h"
#include "platform/pcx.h"
#include "platform/qt/picture_check.h"
#include "platform/qt/widgets.h"

// The PCX reader is compiled in; register it with QImageReader.
Q_IMPORT_PLUGIN(PcxPlugin)

namespace platform::qt {
namespace {

using detail::Canvas;
using detail::FilterLineEdit;
using detail::LookupDialog;
using detail::MainWindow;
using detail::StatusBar;

constexpr const char* kChartResource = ":/qinghe/keyboard_chart.ppm";
constexpr const char* kChart2xResource = ":/qinghe/keyboard_chart@2x.ppm";
constexpr const char* kIconResource = ":/qinghe/icon64.png";
constexpr const char* kIcon48Resource = ":/qinghe/icon48.png";
constexpr const char* kIcon2xResource = ":/qinghe/icon128.png";
constexpr const char* kIcon48x2Resource = ":/qinghe/icon96.png";

// Room for a 4096 x 4096 picture even in 64-bit colour; anything beyond is refused
// before a byte is allocated.
constexpr int kPictureAllocationLimitMb = 128;
constexpr qint64 kMaxPictureFileBytes = qint64(kPictureAllocationLimitMb) * 1024 * 1024;

QString toQt(const std::string& gbkText) { return QString::fromStdString(gbk::ToUtf8(gbkText)); }
std::string fromQt(const QString& text) { return gbk::FromUtf8(text.toStdString()); }

QColor colourOf(uint32_t rgb) {
    if (rgb == ui::kFaceColour) return QApplication::palette().color(QPalette::Button);
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

QFont fontOf(const ui::Font& f) {
    QFont font = QApplication::font();
    if (f.face && *f.face) font.setFamily(QString::fromUtf8(f.face));
    if (f.pixelSize > 0) font.setPixelSize(f.pixelSize);
    font.setBold(f.bold);
    return font;
}

// Labels take CR LF line breaks from the program; Qt breaks lines at LF alone.
QString labelText(const std::string& gbkText) {
    QString s = toQt(gbkText);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void setColours(QWidget* w, QPalette::ColorRole textRole, QPalette::ColorRole backRole, const ui::ControlSpec& c) {
    QPalette pal = w->palette();
    pal.setColor(textRole, colourOf(c.text));
    pal.setColor(backRole, colourOf(c.background));
    w->setPalette(pal);
}

class QtPicture final : public Picture {
public:
    explicit QtPicture(QImage image) : image_(std::move(image)) {}
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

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

struct PostTarget {
    std::mutex mutex;
    QObject* object = nullptr;
};

// What the windows and pictures rely on, whoever created the QApplication.
void installFontsAndLimits() {
    // The layout names Windows faces; map them onto the installed CJK faces.
    if (QFont::substitutes(QStringLiteral("宋体")).isEmpty())
        QFont::insertSubstitutions(QStringLiteral("宋体"),
                                   {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")});
    if (QFont::substitutes(QStringLiteral("楷体_GB2312")).isEmpty())
        QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), {QStringLiteral("AR PL UKai CN")});
    QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
}

}  // namespace

// ---------------------------------------------------------------- QtApplication

QtApplication::QtApplication(int& argc, char** argv) : app_(std::make_unique<QApplication>(argc, argv)) {
    installFontsAndLimits();
    // The default GUI face of a Chinese desktop is the Song face the layout
    // already uses; one face fewer also keeps a few megabytes of font tables
    // out of memory.
    QFont gui(QStringLiteral("宋体"));
    gui.setPixelSize(12);
    // The CJK faces carry heavy hinting programs: running them for every glyph
    // laid out and drawn costs about 4 ms before the first item can appear.
    // Every font of the windows derives from this one.
    gui.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(gui);
    QIcon icon;
    for (const char* res : {kIconResource, kIcon48Resource})
        if (QFile::exists(QString::fromLatin1(res))) icon.addFile(QString::fromLatin1(res));
    // The 2x icons only where they show: at 1x they would be decoded for nothing.
    if (qApp->devicePixelRatio() > 1)
        for (const char* res : {kIcon2xResource, kIcon48x2Resource})
            if (QFile::exists(QString::fromLatin1(res))) icon.addFile(QString::fromLatin1(res));
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

QtApplication::~QtApplication() = default;

QApplication& QtApplication::application() { return *app_; }

// ---------------------------------------------------------------- QtToolkit internals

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
    std::shared_ptr<PostTarget> post = std::make_shared<PostTarget>();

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
    Canvas* canvas(const Ctl& c) const {
        const Control* control = find(c);
        return control && control->kind == ui::Kind::Canvas ? static_cast<Canvas*>(control->object.data()) : nullptr;
    }
    StatusBar* statusBar(const Ctl& c) const {
        const Control* control = find(c);
        return control && control->kind == ui::Kind::StatusBar ? static_cast<StatusBar*>(control->object.data())
                                                                : nullptr;
    }

    void destroy(WindowId id) {
        Window& w = win(id);
        delete w.widget.data();
        w.widget = nullptr;
        w.controls.clear();
    }

    // Frame and title bar, where the window system reports them. Without a frame
    // (offscreen, a bare X server) keep the proportions of the layout's own client area.
    static QSize assumedFrame(WindowId id) { return id == WindowId::Main ? QSize(6, 48) : QSize(6, 32); }
    QSize frame(WindowId id) const {
        const QWidget* w = win(id).widget;
        if (w && w->isVisible()) {
            const QRect outer = w->frameGeometry(), inner = w->geometry();
            const QSize f(outer.width() - inner.width(), outer.height() - inner.height());
            if (f.height() >= 16) return f;  // a real title bar
        }
        return assumedFrame(id);
    }
    void applyOuterSize(WindowId id) {
        Window& w = win(id);
        if (!w.widget) return;
        const QSize f = frame(id);
        w.widget->setFixedSize(w.outerWidth - f.width(), w.outerHeight - f.height());
        if (auto* main = dynamic_cast<MainWindow*>(w.widget.data())) main->dockStatusBar();
    }
    void centre(WindowId id) {
        Window& w = win(id);
        QScreen* screen = w.widget->screen() ? w.widget->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect area = screen->availableGeometry();
        w.widget->move(area.center() - QPoint(w.outerWidth / 2, w.outerHeight / 2));
    }

    void build(WindowId id);
    QWidget* makeControl(WindowId id, QWidget* parent, const ui::ControlSpec& c, const ui::WindowSpec& layout);
};

QWidget* QtToolkit::Impl::makeControl(WindowId id, QWidget* parent, const ui::ControlSpec& c,
                                      const ui::WindowSpec& layout) {
    const Ctl ctl{id, c.name};
    const QString name = QString::fromUtf8(c.name);
    const QString caption = QString::fromUtf8(c.caption);
    QWidget* widget = nullptr;

    switch (c.kind) {
    case ui::Kind::Button: {
        auto* b = new QPushButton(caption, parent);
        const bool isDefault = std::string_view(layout.defaultButton) == c.name;
        b->setAutoDefault(isDefault);
        b->setDefault(isDefault);
        QObject::connect(b, &QPushButton::clicked, b, [this, ctl] { if (sink) sink->onClick(ctl); });
        widget = b;
        break;
    }
    case ui::Kind::CheckBox: {
        auto* b = new QCheckBox(caption, parent);
        b->setChecked(c.value == 1);
        setColours(b, QPalette::WindowText, QPalette::Window, c);
        b->setAutoFillBackground(true);
        // clicked() comes after the box has toggled itself, as the handlers expect.
        QObject::connect(b, &QCheckBox::clicked, b, [this, ctl] { if (sink) sink->onClick(ctl); });
        widget = b;
        break;
    }
    case ui::Kind::Label: {
        auto* l = new QLabel(caption, parent);
        l->setTextFormat(Qt::PlainText);
        if (c.align == 1) {
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            l->setWordWrap(true);
        } else {
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (c.sunken) l->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setColours(l, QPalette::WindowText, QPalette::Window, c);
        l->setAutoFillBackground(true);
        widget = l;
        break;
    }
    case ui::Kind::Edit: {
        auto* e = new FilterLineEdit(parent);
        e->setText(caption);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Text, colourOf(c.text));
        pal.setColor(QPalette::Base, colourOf(c.background));
        // Qt keeps showing a selection while the window is inactive; hide it there.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, colourOf(c.background));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, colourOf(c.text));
        e->setPalette(pal);
        e->setAlignment(c.align == 1 ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        e->setFrame(c.sunken);
        if (c.value > 0) e->setValidator(new detail::GbkLengthValidator(c.value, e));
        if (id == WindowId::Main) {
            // The code box takes keys, not compositions: a desktop input method would swallow code letters.
            e->setAttribute(Qt::WA_InputMethodEnabled, false);
            e->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
            e->setFilter([this, ctl](int code) { return sink ? sink->onCharacter(ctl, code) : true; });
        }
        widget = e;
        break;
    }
    case ui::Kind::Canvas: {
        Canvas::Style style{colourOf(c.background), QImage(), QApplication::font(), QColor(Qt::black),
                            QPen(Qt::black)};
        for (const ui::CanvasSpec& cs : layout.canvases) {
            if (std::string_view(cs.name) != c.name) continue;
            style.font = fontOf(cs.font);
            style.textColour = colourOf(cs.textColour);
            style.pen = QPen(colourOf(cs.pen.colour), cs.pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            if (cs.keyboardChart) {
                style.backgroundPicture = QImage(QString::fromLatin1(kChartResource));
                // A high-density screen gets the chart drawn at twice the size, as sharp as the text.
                if (parent->devicePixelRatioF() > 1) style.backgroundPicture2x = QImage(QString::fromLatin1(kChart2xResource));
            }
        }
        auto* canvasWidget = new Canvas(parent, QSize(c.width, c.height), std::move(style));
        canvasWidget->setAccessibleName(name);
        widget = canvasWidget;
        break;
    }
    case ui::Kind::StatusBar: {
        std::vector<int> widths;
        for (const ui::PaneSpec& p : layout.panes) widths.push_back(p.width);
        auto* bar = new StatusBar(parent, name, widths, c.height);
        for (size_t i = 0; i < layout.panes.size(); ++i) bar->pane(static_cast<int>(i))->setText(QString::fromUtf8(layout.panes[i].text));
        QFont f = QApplication::font();
        f.setPixelSize(layout.statusFontPixels > 0 ? layout.statusFontPixels : 12);
        bar->setFont(f);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, colourOf(c.background));
        pal.setColor(QPalette::WindowText, colourOf(c.text));
        bar->setPalette(pal);
        bar->setAutoFillBackground(true);
        bar->onDoubleClick = [this, ctl] { if (sink) sink->onDoubleClick(ctl); };
        if (auto* main = dynamic_cast<MainWindow*>(parent)) main->statusBar = bar;
        widget = bar;
        break;
    }
    case ui::Kind::Timer:
        return nullptr;  // not a widget
    }

    if (c.kind != ui::Kind::Canvas && c.kind != ui::Kind::StatusBar) widget->setFont(fontOf(c.font));
    int height = c.height;
    if (c.kind == ui::Kind::Edit) {
        // A single-line box is at least as tall as its text plus the two edges.
        height = std::max(height, QFontMetrics(widget->font()).height() + 4);
    }
    widget->setGeometry(c.left, c.top, c.width, height);
    widget->setObjectName(name);
    widget->setAccessibleDescription(name);
    return widget;
}

void QtToolkit::Impl::build(WindowId id) {
    destroy(id);
    const ui::WindowSpec& layout = ui::windowSpec(id);
    Window& w = win(id);
    QWidget* top = nullptr;
    if (id == WindowId::Main) {
        auto* main = new MainWindow;
        main->onFirstActivation = [this] { if (sink) sink->onFirstActivation(WindowId::Main); };
        top = main;
    } else {
        top = new LookupDialog;
    }
    top->setObjectName(id == WindowId::Main ? QStringLiteral("MainWindow") : QStringLiteral("LookupWindow"));
    top->setWindowTitle(QString::fromUtf8(layout.title));
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, colourOf(layout.background));
    top->setPalette(pal);
    top->setAutoFillBackground(true);
    if (QFile::exists(QString::fromLatin1(kIconResource))) {
        QIcon icon(QString::fromLatin1(kIconResource));
        if (top->devicePixelRatioF() > 1) icon.addFile(QString::fromLatin1(kIcon2xResource));
        top->setWindowIcon(icon);
    }
    w.widget = top;
    w.outerWidth = layout.outerWidth;
    w.outerHeight = layout.outerHeight;

    QWidget* edit = nullptr;
    QWidget* defaultButton = nullptr;
    for (const ui::ControlSpec& c : layout.controls) {
        Control control{c.kind, nullptr, c.caption};
        if (c.kind == ui::Kind::Timer) {
            auto* t = new QTimer(top);
            t->setTimerType(Qt::PreciseTimer);
            t->setObjectName(QString::fromUtf8(c.name));
            const Ctl ctl{id, c.name};
            QObject::connect(t, &QTimer::timeout, t, [this, ctl] { if (sink) sink->onTick(ctl); });
            if (c.value > 0) t->start(c.value);
            control.object = t;
        } else {
            QWidget* widget = makeControl(id, top, c, layout);
            control.object = widget;
            if (c.kind == ui::Kind::Edit) edit = widget;
            if (std::string_view(layout.defaultButton) == c.name) defaultButton = widget;
        }
        control.caption = gbk::G(c.caption);
        w.controls.emplace(c.name, std::move(control));
    }
    if (edit && defaultButton) QWidget::setTabOrder(edit, defaultButton);
    top->installEventFilter(new ActivationWatcher(top, [this, id] { applyOuterSize(id); }));
    applyOuterSize(id);
    centre(id);
}

// ---------------------------------------------------------------- QtToolkit

QtToolkit::QtToolkit() : d_(std::make_unique<Impl>()) {
    installFontsAndLimits();
    d_->post->object = new QObject;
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

void QtToolkit::setWindowHeight(WindowId window, int outerHeight) {
    Impl::Window& w = d_->win(window);
    if (!w.widget || outerHeight <= 0) return;
    w.outerHeight = outerHeight;
    d_->applyOuterSize(window);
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
    case ui::Kind::CheckBox:
        static_cast<QAbstractButton*>(c->object.data())->setText(toQt(text));
        break;
    case ui::Kind::Label:
        static_cast<QLabel*>(c->object.data())->setText(labelText(text));
        break;
    case ui::Kind::Edit:
        setContent(control, text);
        return;
    default:
        return;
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
    auto* b = d_->as<QCheckBox>(checkBox);
    return b && b->isChecked();
}

void QtToolkit::setChecked(const Ctl& checkBox, bool on) {
    if (auto* b = d_->as<QCheckBox>(checkBox)) b->setChecked(on);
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

void QtToolkit::beep() { QApplication::beep(); }

PictureHandle QtToolkit::loadPicture(const std::string& path) {
    std::string utf8;
    if (path.empty() || !gbk::ToUtf8Strict(path, utf8)) return nullptr;
    const QFileInfo info(QString::fromStdString(utf8));
    if (!info.isFile() || info.size() > kMaxPictureFileBytes) return nullptr;
    const std::string bytes = files::ReadWhole(utf8);
    if (bytes.empty() || !PictureLooksComplete(bytes)) return nullptr;

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);  // no file name: the format comes from the content alone
    if (!reader.canRead()) return nullptr;
    static const QByteArrayList kFormats = {"png", "jpeg", "jpg", "bmp", "gif", "ico", "cur", "pcx"};
    if (!kFormats.contains(reader.format().toLower())) return nullptr;
    // Refuse an oversized picture from its header, before anything is decoded.
    const QSize announced = reader.size();
    if (announced.width() > pcx::kMaxSide || announced.height() > pcx::kMaxSide) return nullptr;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return nullptr;
    if (image.width() > pcx::kMaxSide || image.height() > pcx::kMaxSide) return nullptr;
    image.detach();  // the bytes it may still point into go away with this call
    return std::make_unique<QtPicture>(std::move(image));
}

void QtToolkit::drawPicture(const Ctl& canvas, const Picture& picture, int x, int y) {
    Canvas* c = d_->canvas(canvas);
    const auto* p = dynamic_cast<const QtPicture*>(&picture);
    if (c && p) c->drawImage(p->image(), x, y);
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

std::string QtToolkit::executableDir() { return gbk::FromUtf8(files::ExecutableDir()); }

std::string QtToolkit::readWholeFile(const std::string& path) {
    std::string utf8;
    if (path.empty() || !gbk::ToUtf8Strict(path, utf8)) return {};
    return files::ReadWhole(utf8);
}

std::vector<std::string> QtToolkit::listFiles(const std::string& dir, const std::string& pattern) {
    std::string utf8Dir, utf8Pattern;
    std::vector<std::string> names;
    if (!gbk::ToUtf8Strict(dir, utf8Dir) || !gbk::ToUtf8Strict(pattern, utf8Pattern)) return names;
    for (const std::string& name : files::ListMatching(utf8Dir, utf8Pattern)) {
        std::string g;
        // A name GBK cannot spell could never be opened again through a GBK path.
        if (gbk::FromUtf8Strict(name, g)) names.push_back(std::move(g));
    }
    return names;
}

std::string QtToolkit::readSetting(const std::string& iniPath, const std::string& section, const std::string& key) {
    if (section.empty() || key.empty()) return {};
    return ini::Lookup(readWholeFile(iniPath), section, key);
}

void QtToolkit::openItem(const std::string& path) {
    std::string utf8;
    if (path.empty() || !gbk::ToUtf8Strict(path, utf8)) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(utf8)));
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
