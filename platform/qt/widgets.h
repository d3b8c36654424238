// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widgets behind the layout's control kinds that plain Qt widgets do not
// cover: the filtered edit box, the canvas with its backing image, the status
// bar with panes, and the two window classes.
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPen>
#include <QSize>
#include <QTimer>
#include <QValidator>

class QLabel;

namespace platform::qt::detail {

// The code of one typed character as the program sees it: the byte of an ASCII
// character, lead * 256 + trail for a two-byte GBK character, '?' when GBK
// lacks it.
int GbkCharacterCode(char32_t codePoint);

// Accepts a text while it takes at most maxBytes bytes in GBK. Every insertion
// path of QLineEdit (typing, input method, paste, drop) is held to it.
class GbkLengthValidator final : public QValidator {
public:
    GbkLengthValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}
    State validate(QString& input, int& pos) const override;

private:
    int maxBytes_;
};

// A line edit whose typed characters each pass a filter before the box sees them.
// Backspace, Enter and Ctrl+letter reach the filter as the control characters
// they stand for; keys that produce no character (Delete, arrows, Home, End, Tab)
// bypass it. A refused character leaves the box untouched.
//
// A box with a filter takes keys, never compositions: it tells every input
// method that it accepts none, so a desktop input method that is switched on
// hands it the plain key instead of composing.
class FilterLineEdit final : public QLineEdit {
public:
    using Filter = std::function<bool(int code)>;
    explicit FilterLineEdit(QWidget* parent);
    void setFilter(Filter filter);

    // A short red frame: a refusal seen as well as heard, for desktops whose bell is muted.
    void showRefusal();
    bool showingRefusal() const { return refusalTimer_.isActive(); }
    static constexpr int kRefusalMs = 150;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void typeText(const QString& text);
    Filter filter_;
    QTimer refusalTimer_;
};

// A drawing surface that keeps what is drawn on it in a backing image, so the
// drawing survives hiding, covering and repainting until the next clear.
class Canvas final : public QWidget {
public:
    struct Style {
        QColor background;
        QImage backgroundPicture;  // at (0, 0) on the cleared canvas; may be null
        QFont font;
        QColor textColour;
        QPen pen;
        // The background picture at twice its size; on a high-density screen the
        // canvas is shown from a copy at the screen's resolution made from it. May be null.
        QImage backgroundPicture2x = QImage();
    };
    Canvas(QWidget* parent, QSize size, Style style);

    void clear();
    void drawImage(const QImage& image, int x, int y);
    void drawLine(int x1, int y1, int x2, int y2);
    void writeText(const QString& text);

    const QImage& image() const { return image_; }
    QPoint writingPosition() const { return writing_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Run {
        int x, y, length;
        QRgb colour;
    };
    struct LineStamp {
        QRect box;              // everything the line may touch
        bool exact = false;     // every pixel fully the pen's or untouched
        std::vector<Run> runs;  // canvas coordinates
    };
    static constexpr size_t kMaxStamps = 512;

    void touch(const QRect& area);
    QRect sharpRect(const QRect& area) const;
    QRect lineBox(int x1, int y1, int x2, int y2) const;
    const LineStamp& stampFor(int x1, int y1, int x2, int y2);

    Style style_;
    QImage image_;
    QImage blank_;  // the canvas as clear() leaves it
    QPoint writing_;
    QRect dirty_;  // where the image may differ from blank_
    // At a device pixel ratio above 1 with a 2x background: image_ and blank_
    // again at the screen's resolution. image_ stays what the program reads;
    // sharp_ is what the screen shows. Null otherwise.
    QImage sharp_;
    QImage sharpBlank_;
    std::map<std::tuple<int, int, int, int>, LineStamp> stamps_;
};

// A bar of fixed-width sunken panes docked along the bottom of its window.
class StatusBar final : public QFrame {
public:
    StatusBar(QWidget* parent, const QString& name, const std::vector<int>& widths, int height);
    int paneCount() const { return static_cast<int>(panes_.size()); }
    QLabel* pane(int index) const;
    int barHeight() const { return height_; }
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<QLabel*> panes_;
    int height_;
};

// Lets a screen reader see the main window as a window and the status bar as a
// status bar; the plain widgets they derive from read as a filler and a frame.
void InstallAccessibleRoles();

// The main window: Esc closes it, closing it ends the message loop, the status
// bar follows its bottom edge, and the first activation is reported once.
class MainWindow final : public QWidget {
public:
    MainWindow();
    void dockStatusBar();
    StatusBar* statusBar = nullptr;
    std::function<void()> onFirstActivation;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool activated_ = false;
};

// The lookup window: QDialog already gives Esc (close) and Enter (default button).
class LookupDialog final : public QDialog {
public:
    LookupDialog();
};

}  // namespace platform::qt::detail
