// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the two windows from the layout tables of ui/layout.h: one widget per
// control, with its colours, face, geometry and event wiring.
#include <algorithm>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/toolkit_impl.h"

namespace platform::qt {
namespace {

using detail::Canvas;
using detail::FilterLineEdit;
using detail::LookupDialog;
using detail::MainWindow;
using detail::StatusBar;

// The face colour follows the desktop's button colour.
QColor colourOf(uint32_t rgb) {
    if (rgb == ui::kFaceColour) return QApplication::palette().color(QPalette::Button);
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

// The Latin face for codes: its l, 1, I and i cannot be taken for one another,
// which the CJK faces' Latin letters do not promise (their l reads as 1).
constexpr const char* kCodeFace = "DejaVu Sans";

// The controls that show codes. Their letters come from the Latin face, their
// Chinese text (the category names) from the layout's own face after it.
bool showsCodes(WindowId window, std::string_view name) {
    for (const ui::Ctl& c : {ui::main::kLabel1,
                             ui::main::kEdit1,
                             ui::lookup::kShort1,
                             ui::lookup::kShort2,
                             ui::lookup::kShort3,
                             ui::lookup::kFull})
        if (c.window == window && c.name == name) return true;
    return false;
}

// The layout's Windows face names, as the installed face that stands in for
// them. Asked for by the stand-in's own name, Qt finds the face directly; asked
// for by a name it does not know, it first has fontconfig sort every installed
// face against that name before trying the substitute, once for each size and
// script. Without the stand-in the name goes to Qt as it is.
QString installedFace(const char* face) {
    static QHash<QByteArray, QString> known;
    const QByteArray key(face);
    auto it = known.constFind(key);
    if (it != known.constEnd()) return *it;
    const QString name = InstalledFace(QString::fromUtf8(face));
    known.insert(key, name);
    return name;
}

QFont fontOf(const ui::Font& f, bool codes = false) {
    QFont font = QApplication::font();
    QStringList families;
    if (codes) families << QString::fromLatin1(kCodeFace);
    if (f.face && *f.face)
        families << installedFace(f.face);
    else if (codes)
        families << font.families();
    if (!families.isEmpty()) font.setFamilies(families);
    if (f.pixelSize > 0) font.setPixelSize(f.pixelSize);
    font.setBold(f.bold);
    return font;
}

void setColours(QWidget* w, QPalette::ColorRole textRole, QPalette::ColorRole backRole, const ui::ControlSpec& c) {
    QPalette pal = w->palette();
    pal.setColor(textRole, colourOf(c.text));
    pal.setColor(backRole, colourOf(c.background));
    w->setPalette(pal);
}

}  // namespace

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
        // Typing goes on in the code box after a click; Tab still reaches the button.
        if (id == WindowId::Main) b->setFocusPolicy(Qt::TabFocus);
        QObject::connect(b, &QPushButton::clicked, b, [this, ctl] {
            if (sink) sink->onClick(ctl);
        });
        widget = b;
        break;
    }
    case ui::Kind::CheckBox: {
        auto* b = new QCheckBox(caption, parent);
        b->setChecked(c.value == 1);
        setColours(b, QPalette::WindowText, QPalette::Window, c);
        b->setAutoFillBackground(true);
        if (id == WindowId::Main) b->setFocusPolicy(Qt::TabFocus);
        // clicked() comes after the box has toggled itself, as the handlers expect.
        QObject::connect(b, &QCheckBox::clicked, b, [this, ctl] {
            if (sink) sink->onClick(ctl);
        });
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
            // The code box takes keys, not compositions: a desktop input method would swallow
            // code letters. The lookup window's box keeps it: Chinese characters are typed there.
            e->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
            e->setFilter([this, ctl](int code) { return sink ? sink->onCharacter(ctl, code) : true; });
            e->setAccessibleName(QStringLiteral("编码"));
        }
        widget = e;
        break;
    }
    case ui::Kind::Canvas: {
        Canvas::Style style{colourOf(c.background), QImage(), QApplication::font(), QColor(Qt::black), QPen(Qt::black)};
        for (const ui::CanvasSpec& cs : layout.canvases) {
            if (std::string_view(cs.name) != c.name) continue;
            style.font = fontOf(cs.font);
            style.textColour = colourOf(cs.textColour);
            style.pen = QPen(colourOf(cs.pen.colour), cs.pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            if (cs.keyboardChart) {
                style.backgroundPicture = ReadResourceImage(kChartResource, "ppm");
                // A high-density screen gets the chart drawn at twice the size, as sharp as the text.
                if (parent->devicePixelRatioF() > 1 && Have2xPictures()) {
                    QImage sharp = ReadResourceImage(kChart2xResource, "ppm");
                    // A damaged picture decodes to nothing or to another size: the 1x chart stays.
                    if (sharp.size() == style.backgroundPicture.size() * 2)
                        style.backgroundPicture2x = std::move(sharp);
                }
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
        for (size_t i = 0; i < layout.panes.size(); ++i)
            bar->pane(static_cast<int>(i))->setText(QString::fromUtf8(layout.panes[i].text));
        QFont f = QApplication::font();
        f.setPixelSize(layout.statusFontPixels > 0 ? layout.statusFontPixels : 12);
        bar->setFont(f);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, colourOf(c.background));
        pal.setColor(QPalette::WindowText, colourOf(c.text));
        bar->setPalette(pal);
        bar->setAutoFillBackground(true);
        bar->onDoubleClick = [this, ctl] {
            if (sink) sink->onDoubleClick(ctl);
        };
        if (auto* main = dynamic_cast<MainWindow*>(parent)) main->statusBar = bar;
        widget = bar;
        break;
    }
    case ui::Kind::Timer: return nullptr;  // not a widget
    }

    if (c.kind != ui::Kind::Canvas && c.kind != ui::Kind::StatusBar)
        widget->setFont(fontOf(c.font, showsCodes(id, c.name)));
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
        main->onFirstActivation = [this] {
            if (sink) sink->onFirstActivation(WindowId::Main);
        };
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
    QIcon icon;
    AddPngToIcon(icon, kIconResource);
    if (!icon.isNull()) {
        if (top->devicePixelRatioF() > 1 && Have2xPictures()) AddPngToIcon(icon, kIcon2xResource);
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
            QObject::connect(t, &QTimer::timeout, t, [this, ctl] {
                if (sink) sink->onTick(ctl);
            });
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
    fitOnEveryActivation(id);
    applyOuterSize(id);
    centre(id);
}

}  // namespace platform::qt
