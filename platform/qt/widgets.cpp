// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/widgets.h"

#include <algorithm>
#include <cstring>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include "platform/gbk.h"

namespace platform::qt::detail {

int GbkCharacterCode(char32_t codePoint) {
    const std::string g = gbk::FromUtf8(QString::fromUcs4(&codePoint, 1).toStdString());
    if (g.size() == 1) return static_cast<unsigned char>(g[0]);
    if (g.size() == 2) return static_cast<unsigned char>(g[0]) * 256 + static_cast<unsigned char>(g[1]);
    return '?';
}

QValidator::State GbkLengthValidator::validate(QString& input, int&) const {
    return gbk::FromUtf8(input.toStdString()).size() <= static_cast<size_t>(maxBytes_) ? Acceptable : Invalid;
}

// ---- FilterLineEdit ----

namespace {

// The application's style draws a line edit's panel, an antialiased rounded
// fill and frame, in full on every letter typed: most of what a keystroke costs.
// The panel depends only on its size, its state and its palette, so it is drawn
// once into a transparent picture per such look and copied from then on.
class PanelCacheStyle final : public QProxyStyle {
public:
    explicit PanelCacheStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || frame == nullptr || painter->transform().type() > QTransform::TxTranslate ||
            option->rect.isEmpty()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const Key key{option->rect.size(),
                      option->state,
                      option->palette.cacheKey(),
                      option->direction,
                      frame->lineWidth,
                      frame->midLineWidth,
                      frame->features,
                      ratio};
        const QImage& panel = panelFor(key, *frame, widget);
        painter->drawImage(option->rect.topLeft(), panel);
    }

private:
    struct Key {
        QSize size;
        State state;
        qint64 palette;
        Qt::LayoutDirection direction;
        int lineWidth;
        int midLineWidth;
        QStyleOptionFrame::FrameFeatures features;
        qreal ratio;
        bool operator==(const Key& o) const {
            return size == o.size && state == o.state && palette == o.palette && direction == o.direction &&
                   lineWidth == o.lineWidth && midLineWidth == o.midLineWidth && features == o.features &&
                   ratio == o.ratio;
        }
    };

    const QImage& panelFor(const Key& key, const QStyleOptionFrame& frame, const QWidget* widget) const {
        for (auto& entry : cache_)
            if (entry.first == key) return entry.second;
        QImage panel((QSizeF(key.size) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        panel.setDevicePixelRatio(key.ratio);
        panel.fill(Qt::transparent);
        QStyleOptionFrame at(frame);
        at.rect = QRect(QPoint(0, 0), key.size);
        {
            QPainter p(&panel);
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, &at, &p, widget);
        }
        // A few looks at most: focused or not, enabled or not, two boxes.
        constexpr size_t kLooks = 8;
        if (cache_.size() >= kLooks) cache_.erase(cache_.begin());
        cache_.emplace_back(key, std::move(panel));
        return cache_.back().second;
    }

    mutable std::vector<std::pair<Key, QImage>> cache_;
};

}  // namespace

FilterLineEdit::FilterLineEdit(QWidget* parent) : QLineEdit(parent) {
    // A style of the application's own kind, so the box looks as every other one does.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name())) {
        auto* style = new PanelCacheStyle(base);
        style->setParent(this);
        setStyle(style);
    }
    refusalTimer_.setSingleShot(true);
    refusalTimer_.setInterval(kRefusalMs);
    QObject::connect(&refusalTimer_, &QTimer::timeout, this, [this] { update(); });
}

void FilterLineEdit::setFilter(Filter filter) {
    filter_ = std::move(filter);
    // The attribute alone does not stop an input method: Qt still reports the box
    // as accepting compositions. The query below does; the attribute keeps Qt
    // from sending the box any input method event at all.
    setAttribute(Qt::WA_InputMethodEnabled, !filter_);
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

QVariant FilterLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (filter_ && query == Qt::ImEnabled) return false;
    return QLineEdit::inputMethodQuery(query);
}

void FilterLineEdit::showRefusal() {
    refusalTimer_.start();  // a second refusal within the time keeps the frame on
    update();
}

void FilterLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!refusalTimer_.isActive()) return;
    QPainter p(this);
    QPen pen(QColor(230, 0, 0), 3);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

void FilterLineEdit::keyPressEvent(QKeyEvent* event) {
    if (!filter_) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = (mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier));

    if (key == Qt::Key_Escape) {  // belongs to the window: it closes
        event->ignore();
        return;
    }
    // Keys that the desktop turns into control characters. Qt reports them by key,
    // and its text for them differs between platforms, so map them here.
    int control = 0;
    if (key == Qt::Key_Backspace)
        control = 0x08;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        control = 0x0D;
    else if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z)
        control = key - Qt::Key_A + 1;
    if (control != 0) {
        QPointer<FilterLineEdit> self(this);
        if (filter_(control) && self)
            QLineEdit::keyPressEvent(event);  // accepted: Backspace deletes, Ctrl+V pastes, ...
        else
            event->accept();
        return;
    }

    const QString text = event->text();
    bool printable = !text.isEmpty() && !ctrl;
    for (const QChar c : text) printable = printable && c.isPrint();
    if (printable) {
        typeText(text);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);  // Delete, arrows, Home, End, ...: no character, no filter
}

void FilterLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!filter_ || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Committed text is typed text: one character at a time through the filter.
    const QString preedit = event->preeditString();
    const auto attributes = event->attributes();
    QPointer<FilterLineEdit> self(this);
    typeText(event->commitString());
    if (self && (!preedit.isEmpty() || !attributes.isEmpty())) {
        QInputMethodEvent rest(preedit, attributes);
        QLineEdit::inputMethodEvent(&rest);
    }
    event->accept();
}

void FilterLineEdit::typeText(const QString& text) {
    QPointer<FilterLineEdit> self(this);
    for (const char32_t cp : text.toUcs4()) {
        const bool take = filter_(GbkCharacterCode(cp));
        if (!self) return;
        // insert() goes through the validator, so the byte limit holds whatever the filter says.
        if (take) insert(QString::fromUcs4(&cp, 1));
    }
}

// ---- Canvas ----

Canvas::Canvas(QWidget* parent, QSize size, Style style)
    : QWidget(parent),
      style_(std::move(style)),
      image_(size, QImage::Format_RGB32),
      blank_(size, QImage::Format_RGB32) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    blank_.fill(style_.background);
    if (!style_.backgroundPicture.isNull()) {
        QPainter p(&blank_);
        p.drawImage(0, 0, style_.backgroundPicture);
    }
    style_.backgroundPicture = QImage();  // blank_ holds all of it that shows
    image_ = blank_.copy();

    const qreal ratio = devicePixelRatioF();
    if (ratio > 1 && !style_.backgroundPicture2x.isNull()) {
        QImage picture = std::move(style_.backgroundPicture2x);
        picture.setDevicePixelRatio(2);
        sharpBlank_ = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
        sharpBlank_.setDevicePixelRatio(ratio);
        sharpBlank_.fill(style_.background);
        QPainter p(&sharpBlank_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);  // only used between 1x and 2x
        p.drawImage(QPointF(0, 0), picture);
        p.end();
        sharp_ = sharpBlank_.copy();
    }
    style_.backgroundPicture2x = QImage();
}

// The device pixels that cover a canvas area on the sharp copy.
QRect Canvas::sharpRect(const QRect& area) const {
    const qreal ratio = sharp_.devicePixelRatio();
    return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio).toAlignedRect() &
           sharp_.rect();
}

// Only what was drawn since the last clear differs from the cleared canvas, so
// only those rows of the blank canvas are copied back: moving the key frame then
// costs a 70-pixel square, not the whole chart.
void Canvas::clear() {
    writing_ = QPoint(0, 0);
    const QRect r = dirty_ & image_.rect();
    dirty_ = QRect();
    if (r.isEmpty()) return;
    const size_t bytes = static_cast<size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(image_.scanLine(y) + r.left() * 4, blank_.constScanLine(y) + r.left() * 4, bytes);
    if (!sharp_.isNull()) {
        const QRect d = sharpRect(r);
        for (int y = d.top(); y <= d.bottom(); ++y)
            std::memcpy(sharp_.scanLine(y) + d.left() * 4,
                        sharpBlank_.constScanLine(y) + d.left() * 4,
                        static_cast<size_t>(d.width()) * 4);
    }
    update(r);
}

void Canvas::touch(const QRect& area) {
    const QRect r = area & image_.rect();
    if (r.isEmpty()) return;
    dirty_ |= r;
    update(r);
}

namespace {

// Qt's raster engine hands a fill of 96 spans or more (a span being one row of
// one rectangle) to its thread pool and waits for it. For pictures of a few
// hundred rows the hand-over costs more than the copy, so the copies below stay
// on this thread: palette pictures whose colours are opaque or fully clear are
// written directly, anything else is drawn a band of rows at a time.
constexpr int kBandRows = 64;

bool CopyPalettePicture(QImage& target, const QImage& picture, int x, int y) {
    if (picture.format() != QImage::Format_Indexed8 || target.format() != QImage::Format_RGB32) return false;
    const QList<QRgb> table = picture.colorTable();
    for (const QRgb c : table)
        if (qAlpha(c) != 0 && qAlpha(c) != 255) return false;
    const QRect area = QRect(x, y, picture.width(), picture.height()) & target.rect();
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const uchar* from = picture.constScanLine(row - y) + (area.left() - x);
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(row)) + area.left();
        for (int i = 0; i < area.width(); ++i) {
            const uchar index = from[i];
            // An index beyond the table is drawn black, as the painter does.
            const QRgb c = index < table.size() ? table[index] : 0xFF000000u;
            if (qAlpha(c) != 0) to[i] = c | 0xFF000000u;
        }
    }
    return true;
}

void DrawInBands(QPainter& p, int x, int y, const QImage& picture) {
    for (int top = 0; top < picture.height(); top += kBandRows)
        p.drawImage(x, y + top, picture, 0, top, picture.width(), std::min(kBandRows, picture.height() - top));
}

}  // namespace

void Canvas::drawImage(const QImage& picture, int x, int y) {
    if (!CopyPalettePicture(image_, picture, x, y)) {
        QPainter p(&image_);
        DrawInBands(p, x, y, picture);
    }
    if (!sharp_.isNull()) QPainter(&sharp_).drawImage(x, y, picture);
    touch(QRect(x, y, picture.width(), picture.height()));
}

// Stroking a 3-pixel pen with round caps costs far more than a keystroke may,
// and the key frame only ever uses the same hundred lines. So each line is
// stroked once by the painter into a small stamp of its own, and drawn again
// from the stamp. The pen is opaque and not antialiased, so a pixel is either
// the pen's or untouched and the stamp gives exactly the painter's pixels; a
// line whose stamp has any partly covered pixel is always painted directly.
const Canvas::LineStamp& Canvas::stampFor(int x1, int y1, int x2, int y2) {
    const auto key = std::make_tuple(x1, y1, x2, y2);
    auto found = stamps_.find(key);
    if (found != stamps_.end()) return found->second;
    if (stamps_.size() >= kMaxStamps) stamps_.clear();

    const QRect box = lineBox(x1, y1, x2, y2);
    QImage scratch(box.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter p(&scratch);
        p.setPen(style_.pen);
        p.translate(-box.topLeft());
        p.drawLine(x1, y1, x2, y2);
    }
    LineStamp stamp;
    stamp.box = box;
    stamp.exact = true;
    for (int y = 0; y < scratch.height() && stamp.exact; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        int x = 0;
        while (x < scratch.width()) {
            const int a = qAlpha(row[x]);
            if (a != 0 && a != 255) {
                stamp.exact = false;
                break;
            }
            if (a == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < scratch.width() && row[x] == row[start]) ++x;
            stamp.runs.push_back({box.left() + start, box.top() + y, x - start, row[start] | 0xFF000000u});
        }
    }
    return stamps_.emplace(key, std::move(stamp)).first->second;
}

// Everything a line may touch: the pen's width and caps reach past the end points.
QRect Canvas::lineBox(int x1, int y1, int x2, int y2) const {
    const int reach = style_.pen.width() + 2;
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
        .adjusted(-reach, -reach, reach, reach);
}

void Canvas::drawLine(int x1, int y1, int x2, int y2) {
    // A stamp is as large as the line's box: only lines of a canvas's own size get one.
    constexpr int kMaxStampSide = 4096;
    const QRect box = lineBox(x1, y1, x2, y2);
    const bool stampable = box.width() <= kMaxStampSide && box.height() <= kMaxStampSide &&
                           style_.pen.style() == Qt::SolidLine && style_.pen.brush().style() == Qt::SolidPattern &&
                           style_.pen.color().alpha() == 255;
    if (!sharp_.isNull()) {
        // The screen's copy gets the line stroked at its own resolution.
        QPainter p(&sharp_);
        p.setPen(style_.pen);
        p.drawLine(x1, y1, x2, y2);
    }
    const LineStamp* stamp = stampable ? &stampFor(x1, y1, x2, y2) : nullptr;
    if (stamp && stamp->exact) {
        for (const Run& run : stamp->runs) {
            if (run.y < 0 || run.y >= image_.height()) continue;
            const int from = std::max(run.x, 0);
            const int to = std::min(run.x + run.length, image_.width());
            auto* row = reinterpret_cast<QRgb*>(image_.scanLine(run.y));
            for (int x = from; x < to; ++x) row[x] = run.colour;
        }
        touch(stamp->box);
        return;
    }
    QPainter p(&image_);
    p.setPen(style_.pen);
    p.drawLine(x1, y1, x2, y2);
    touch(box);
}

void Canvas::writeText(const QString& text) {
    QPainter p(&image_);
    p.setFont(style_.font);
    p.setPen(style_.textColour);
    p.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(style_.font);
    const QPoint baseline(writing_.x(), writing_.y() + fm.ascent());
    p.drawText(baseline, text);
    if (!sharp_.isNull()) {
        QPainter sp(&sharp_);
        sp.setFont(style_.font);
        sp.setPen(style_.textColour);
        sp.setBackgroundMode(Qt::TransparentMode);
        sp.drawText(baseline, text);
    }
    // Glyphs may overhang their advance; the whole band of the line, full width,
    // plus the ink's own box covers every case.
    touch(QRect(0, writing_.y() - 2, image_.width(), fm.height() + 4) |
          fm.boundingRect(text).translated(baseline).adjusted(-2, -2, 2, 2));
    writing_.ry() += fm.height() + 2;
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    if (!sharp_.isNull()) {
        const qreal ratio = sharp_.devicePixelRatio();
        p.drawImage(QRectF(r), sharp_, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
        return;
    }
    // One rectangle of the exposed region at a time, each as the clip: a clip of
    // one rectangle is copied row by row, a clip of several goes span by span
    // through the painter's fill (and, with enough of them, its thread pool).
    for (const QRect& part : event->region()) {
        p.setClipRect(part);
        p.drawImage(part.topLeft(), image_, part);
    }
}

// ---- StatusBar ----

StatusBar::StatusBar(QWidget* parent, const QString& name, const std::vector<int>& widths, int height)
    : QFrame(parent), height_(height) {
    int left = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        auto* pane = new QLabel(this);
        const QString paneName = name + QStringLiteral(" pane ") + QString::number(i);
        pane->setObjectName(paneName);
        pane->setAccessibleDescription(paneName);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        pane->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pane->setIndent(2);
        // Double clicks belong to the bar as a whole.
        pane->setAttribute(Qt::WA_TransparentForMouseEvents);
        pane->setGeometry(left, 0, widths[i], height);
        left += widths[i];
        panes_.push_back(pane);
    }
}

QLabel* StatusBar::pane(int index) const {
    return index >= 0 && index < paneCount() ? panes_[static_cast<size_t>(index)] : nullptr;
}

void StatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (onDoubleClick) onDoubleClick();
}

// ---- accessibility ----

namespace {

// Qt reads a checkable push button as a check box. The list buttons become
// checkable only to show the running list pressed: they stay buttons that say
// whether they are the running one, and pressing them still chooses the list.
// Every push button gets this reading, since a button's reading is made once
// and a list button turns checkable only when a list is first marked.
class PushButtonAccessible final : public QAccessibleWidget {
public:
    explicit PushButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<QPushButton*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        const auto* b = static_cast<QPushButton*>(widget());
        st.checkable = b->isCheckable();
        st.checked = b->isChecked();
        st.pressed = b->isDown() || b->isChecked();
        return st;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<QPushButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* AccessibleRoleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (auto* b = qobject_cast<QPushButton*>(widget)) return new PushButtonAccessible(b);
    if (dynamic_cast<MainWindow*>(widget)) return new QAccessibleWidget(widget, QAccessible::Window);
    if (dynamic_cast<StatusBar*>(widget)) return new QAccessibleWidget(widget, QAccessible::StatusBar);
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(AccessibleRoleFactory);
}

// ---- MainWindow ----

MainWindow::MainWindow() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        // Let the activation finish before the start-up handler runs; it may open a message box.
        QPointer<MainWindow> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->onFirstActivation) self->onFirstActivation();
            },
            Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::dockStatusBar() {
    if (!statusBar) return;
    statusBar->setGeometry(0, height() - statusBar->barHeight(), width(), statusBar->barHeight());
    statusBar->raise();  // above the keyboard chart, which reaches below the bar's top edge
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dockStatusBar();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) QCoreApplication::quit();
}

// ---- LookupDialog ----

LookupDialog::LookupDialog() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

}  // namespace platform::qt::detail
