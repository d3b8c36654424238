// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows as built from the layout tables, and the toolkit services
// that act on them: captions, panes, height, keys, events, timers, dialogs.
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <map>
#include <thread>

#include "support.h"

namespace qttest {
namespace {

using ui::main::kStatusBar;
using ui::main::kTimer1;
using ui::main::kTimer2;

using MainWindowLayout = MainWindowTest;

TEST_F(MainWindowLayout, ControlsStandAtTheirPlacesWithTheirCaptions) {
    const struct {
        const char* name;
        QRect geometry;
        const char* caption;
    } cases[] = {
        {"按钮2", {34, 17, 73, 24}, "一级简码"},
        {"按钮13", {682, 180, 73, 24}, "反查码"},
        {"选择框1", {684, 259, 72, 24}, "播放音乐"},
        {"选择框4", {37, 302, 72, 16}, "拆字键位"},
        {"标签2", {176, 128, 448, 52}, ""},
        {"画板1", {13, 325, 768, 232}, ""},
    };
    for (const auto& c : cases) {
        QWidget* widget = w(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        EXPECT_EQ(tk.caption(Ctl{WindowId::Main, c.name}), gbk::G(c.caption)) << c.name;
        EXPECT_EQ(widget->objectName(), Q(c.name));
        EXPECT_EQ(widget->accessibleDescription(), Q(c.name));
    }
    // The code box may grow a little for its 37 px font, never shrink.
    const QRect edit = w("编辑框1")->geometry();
    EXPECT_EQ(edit.topLeft(), QPoint(317, 187));
    EXPECT_EQ(edit.width(), 160);
    EXPECT_GE(edit.height(), 40);
    EXPECT_LE(edit.height(), 48);

    EXPECT_EQ(main->size(), QSize(794, 572));  // 800 x 620 less the assumed frame
    EXPECT_EQ(main->minimumSize(), main->maximumSize());
    EXPECT_TRUE(main->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(tk.windowTitle(WindowId::Main), gbk::G("青禾码坊 - 云栈"));
    EXPECT_TRUE(as<QCheckBox>("选择框2")->isChecked());
    EXPECT_FALSE(as<QPushButton>("按钮7")->isDefault());
    EXPECT_FALSE(as<QPushButton>("按钮7")->autoDefault());
}

TEST_F(MainWindowLayout, CaptionsRoundTripAsGbk) {
    const Ctl label{WindowId::Main, "标签1"};
    const std::string twoLines = gbk::G("二级简码\r\n键名：金");
    tk.setCaption(label, twoLines);
    EXPECT_EQ(tk.caption(label), twoLines);
    EXPECT_EQ(as<QLabel>("标签1")->text(), Q("二级简码\n键名：金"));
    tk.setWindowTitle(WindowId::Main, gbk::G("青禾 五笔"));
    EXPECT_EQ(main->windowTitle(), Q("青禾 五笔"));
    EXPECT_EQ(tk.windowTitle(WindowId::Main), gbk::G("青禾 五笔"));
}

TEST_F(MainWindowLayout, FontsAreSubstitutedAndSizedInPixels) {
    const struct {
        const char* name;
        const char* family;
        int pixels;
    } cases[] = {
        {"标签2", "AR PL UKai CN", 48},
        {"标签1", "DejaVu Sans", 27},  // shows codes: the Latin face comes first
        {"编辑框1", "DejaVu Sans", 37},
        {"选择框2", "AR PL UMing CN", 12},
        {"按钮2", "AR PL UMing CN", 12},
    };
    for (const auto& c : cases) {
        const QFontInfo info(w(c.name)->font());
        EXPECT_EQ(info.family(), Q(c.family)) << c.name;
        EXPECT_EQ(info.pixelSize(), c.pixels) << c.name;
    }
}

// The face each character of a text is drawn in, as the font lays it out, in
// lower case (the Arphic faces name themselves so).
std::map<QString, QString> FacesOf(const QFont& font, const QString& text) {
    std::map<QString, QString> faces;
    for (const QChar c : text) {
        QTextLayout layout(QString(c), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        faces[QString(c)] = runs.size() == 1 ? runs[0].rawFont().familyName().toLower() : QString();
    }
    return faces;
}

// Codes must read unmistakably (l is not 1), while the Chinese words beside them
// keep the Song face.
TEST_F(MainWindowLayout, CodesInALatinFaceChineseInTheSongFace) {
    const auto faces = FacesOf(w("标签1")->font(), Q("全码汉字lx1Ii"));
    for (const char* latin : {"l", "x", "1", "I", "i"}) EXPECT_EQ(faces.at(Q(latin)), Q("dejavu sans")) << latin;
    for (const char* chinese : {"全", "码", "汉", "字"})
        EXPECT_EQ(faces.at(Q(chinese)), Q("ar pl uming cn")) << chinese;
    EXPECT_EQ(FacesOf(w("编辑框1")->font(), Q("lx")).at(Q("l")), Q("dejavu sans"));
    // Item and captions stay as they were.
    EXPECT_EQ(FacesOf(w("标签2")->font(), Q("累")).at(Q("累")), Q("ar pl ukai cn"));
    EXPECT_EQ(FacesOf(w("按钮2")->font(), Q("一级简码")).at(Q("一")), Q("ar pl uming cn"));
}

TEST_F(MainWindowLayout, ListButtonStaysPressedWhileMarkedCaptionUnchanged) {
    auto* b = as<QPushButton>("按钮5");
    const Ctl button{WindowId::Main, "按钮5"};
    EXPECT_FALSE(tk.checked(button));
    tk.setChecked(button, true);
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(tk.checked(button));
    EXPECT_EQ(b->text(), Q("四码字"));
    tk.setChecked(button, false);
    EXPECT_FALSE(b->isChecked());
    // Unmarking a button that was never marked leaves it an ordinary push button.
    tk.setChecked(Ctl{WindowId::Main, "按钮6"}, false);
    EXPECT_FALSE(as<QPushButton>("按钮6")->isCheckable());
}

TEST_F(MainWindowLayout, ClicksLeaveTheFocusInTheCodeBox) {
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QWidget* edit = w("编辑框1");
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    for (const char* name : {"选择框1", "选择框2", "选择框3", "选择框4", "按钮1", "按钮2", "按钮16"}) {
        EXPECT_EQ(w(name)->focusPolicy(), Qt::TabFocus) << name;
        QTest::mouseClick(w(name), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(edit->hasFocus()) << name;
    }
    EXPECT_EQ(sink.clicks.size(), 7u);
    QTest::keyClick(edit, Qt::Key_Tab);  // Tab still reaches them
    EXPECT_FALSE(edit->hasFocus());
}

TEST_F(MainWindowLayout, ScreenReaderRoles) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), main->windowTitle());
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w("状态条1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    ASSERT_EQ(bar->childCount(), 4);
    tk.setPaneText(kStatusBar, 2, gbk::G("速度：3"));
    EXPECT_EQ(bar->child(2)->text(QAccessible::Name), Q("速度：3"));
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(w("编辑框1"));
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(edit->text(QAccessible::Name), Q("编码"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w("按钮7"))->text(QAccessible::Name), Q("常用字"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w("选择框4"))->text(QAccessible::Name), Q("拆字键位"));
}

TEST_F(MainWindowLayout, StatusBarPanes) {
    auto pane = [this](int i) { return main->findChild<QLabel*>(QStringLiteral("状态条1 pane %1").arg(i)); };
    const int lefts[] = {0, 100, 250, 450}, widths[] = {100, 150, 200, 350};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pane(i), nullptr);
        EXPECT_EQ(pane(i)->geometry(), QRect(lefts[i], 0, widths[i], 20)) << i;
    }
    EXPECT_EQ(pane(3)->text(), Q("青禾码坊助你快速成为五笔打字高手！"));

    tk.setPaneText(kStatusBar, 0, gbk::G("已完成：0"));
    EXPECT_EQ(pane(0)->text(), Q("已完成：0"));
    // Panes are readable through accessibility like any label.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(pane(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), Q("已完成：0"));

    for (int outside : {-1, 4, 100}) tk.setPaneText(kStatusBar, outside, "x");
    for (int i = 0; i < 4; ++i) EXPECT_NE(pane(i)->text(), "x");

    QTest::mouseDClick(pane(2), Qt::LeftButton);  // on a pane, not just the bar
    EXPECT_EQ(sink.doubleClicks, std::vector<std::string>{"状态条1"});
}

TEST_F(MainWindowLayout, HeightChangeKeepsTheStatusBarDocked) {
    const QRect keyboard = w("画板1")->geometry();
    tk.setWindowHeight(WindowId::Main, 388);
    EXPECT_EQ(main->size(), QSize(794, 340));
    EXPECT_EQ(w("状态条1")->geometry(), QRect(0, 320, 794, 20));
    EXPECT_EQ(w("画板1")->geometry(), keyboard);
    EXPECT_EQ(main->childAt(400, 330), w("状态条1"));  // above the chart that still reaches there
    tk.setWindowHeight(WindowId::Main, 620);
    EXPECT_EQ(main->size(), QSize(794, 572));
    EXPECT_EQ(w("状态条1")->geometry(), QRect(0, 552, 794, 20));
}

TEST_F(MainWindowLayout, CheckBoxHasToggledWhenItsClickArrives) {
    bool seen = true;
    sink.clicked = [&](const Ctl& c) { seen = tk.checked(c); };
    QTest::mouseClick(w("选择框4"), Qt::LeftButton);
    EXPECT_EQ(sink.clicks, std::vector<std::string>{"选择框4"});
    EXPECT_FALSE(seen);
    tk.setChecked(ui::main::kCheckKeyboard, true);  // set by the program: no click event
    EXPECT_TRUE(tk.checked(ui::main::kCheckKeyboard));
    EXPECT_EQ(sink.clicks.size(), 1u);
}

TEST_F(MainWindowLayout, EscapeInTheCodeBoxClosesTheWindow) {
    QWidget* edit = w("编辑框1");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(sink.codes.empty());
}

TEST(MainWindowEvents, CreationBeforeShowingAndFirstActivationOnce) {
    RecordingSink sink;
    platform::qt::QtToolkit tk;
    tk.setEventSink(&sink);
    bool visibleAtCreation = true;
    sink.created = [&](WindowId id) { visibleAtCreation = tk.window(id)->isVisible(); };
    ASSERT_TRUE(tk.loadWindow(WindowId::Main, false));
    EXPECT_EQ(sink.creations, std::vector<WindowId>{WindowId::Main});
    EXPECT_FALSE(visibleAtCreation);
    EXPECT_EQ(sink.firstActivations, 0);  // not at creation
    QWidget* main = tk.window(WindowId::Main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::qWait(20);
    EXPECT_EQ(sink.firstActivations, 1);

    // Away and back: no second start-up.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::qWait(20);
    EXPECT_EQ(sink.firstActivations, 1);
}

using Timers = MainWindowTest;

TEST_F(Timers, StartStateAndTicks) {
    QTimer* t1 = tk.timer(kTimer1);
    QTimer* t2 = tk.timer(kTimer2);
    ASSERT_TRUE(t1 && t2);
    EXPECT_FALSE(t1->isActive());
    EXPECT_TRUE(t2->isActive());
    EXPECT_EQ(t2->interval(), 10000);
    EXPECT_EQ(t2->timerType(), Qt::PreciseTimer);
    tk.setTimerPeriod(kTimer1, 10);
    QTest::qWait(60);
    EXPECT_GE(std::count(sink.ticks.begin(), sink.ticks.end(), "时钟1"), 2);
}

TEST_F(Timers, SamePeriodAgainKeepsTheRhythmAndZeroStops) {
    QTimer* t1 = tk.timer(kTimer1);
    tk.setTimerPeriod(kTimer1, 400);
    QTest::qWait(150);
    const int before = t1->remainingTime();
    ASSERT_LT(before, 300);
    tk.setTimerPeriod(kTimer1, 400);  // no restart
    EXPECT_LE(t1->remainingTime(), before);
    tk.setTimerPeriod(kTimer1, 300);  // a new period does restart
    EXPECT_GT(t1->remainingTime(), 250);
    tk.setTimerPeriod(kTimer1, 0);
    EXPECT_FALSE(t1->isActive());
}

TEST_F(Timers, MessageBoxIsModalPlainAndTimersTickBehindIt) {
    tk.setTimerPeriod(kTimer1, 10);
    QString text, title;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::Warning;
    size_t ticksWhileOpen = 0;
    QTimer::singleShot(120, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        ticksWhileOpen = sink.ticks.size();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(tk.messageBox(gbk::G("打开数据库失败"), gbk::G("信息：")), 1);
    EXPECT_EQ(text, Q("打开数据库失败"));
    EXPECT_EQ(title, Q("信息："));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);
    EXPECT_GE(ticksWhileOpen, 3u);
}

using LookupWindow = MainWindowTest;

TEST_F(LookupWindow, ModalFreshEachTimeEnterRunsTheButtonEscCloses) {
    tk.setTimerPeriod(kTimer1, 10);
    struct Seen {
        bool visibleAtCreation = true, modal = false;
        QString title, editText;
        size_t clicks = 0, codes = 0, ticks = 0;
    } seen;
    sink.created = [&](WindowId id) {
        ASSERT_EQ(id, WindowId::Lookup);
        QWidget* dlg = tk.window(WindowId::Lookup);
        seen.visibleAtCreation = dlg->isVisible();
        tk.writeText(ui::lookup::kCanvas2, gbk::G("请输入要查码的中文!"));
        tk.setFocus(ui::lookup::kEdit1);
        QTimer::singleShot(60, [&, dlg] {
            seen.title = dlg->windowTitle();
            seen.modal = QApplication::activeModalWidget() == dlg;
            auto* edit = qobject_cast<QLineEdit*>(tk.widget(ui::lookup::kEdit1));
            QInputMethodEvent ime;
            ime.setCommitString(Q("汉字"));
            QApplication::sendEvent(edit, &ime);  // takes input-method text, no filter
            QTest::keyClick(edit, Qt::Key_Return);
            seen.editText = edit->text();
            seen.clicks = sink.clicks.size();
            seen.codes = sink.codes.size();
            seen.ticks = sink.ticks.size();
            QTest::keyClick(edit, Qt::Key_Escape);
        });
    };
    ASSERT_TRUE(tk.loadWindow(WindowId::Lookup, true));  // returns once closed
    EXPECT_FALSE(seen.visibleAtCreation);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, Q("反查码程序"));
    EXPECT_EQ(seen.editText, Q("汉字"));  // the Enter did not go into the box
    EXPECT_EQ(seen.clicks, 1u);
    EXPECT_EQ(sink.clicks.front(), "按钮1");
    EXPECT_EQ(seen.codes, 0u);
    EXPECT_GE(seen.ticks, 2u);  // the main window's timer ran on
    EXPECT_EQ(tk.window(WindowId::Lookup), nullptr);

    // Opened again: built afresh, so the canvas is blank once more.
    QImage canvasAtCreation;
    sink.created = [&](WindowId) {
        canvasAtCreation = tk.canvasImage(ui::lookup::kCanvas2);
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    };
    ASSERT_TRUE(tk.loadWindow(WindowId::Lookup, true));
    ASSERT_FALSE(canvasAtCreation.isNull());
    QImage blank(canvasAtCreation.size(), canvasAtCreation.format());
    blank.fill(Qt::white);
    EXPECT_EQ(canvasAtCreation, blank);
}

TEST_F(LookupWindow, CodeBoxesAreSunkenGreenOnWhite) {
    QLabel* box = nullptr;
    QFrame::Shadow shadow = QFrame::Plain;
    sink.created = [&](WindowId) {
        box = qobject_cast<QLabel*>(tk.widget(ui::lookup::kShort1));
        ASSERT_NE(box, nullptr);
        shadow = box->frameShadow();
        EXPECT_EQ(box->geometry(), QRect(23, 145, 40, 24));
        EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
        EXPECT_EQ(box->palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_EQ(QFontInfo(box->font()).pixelSize(), 16);
        EXPECT_EQ(FacesOf(box->font(), Q("lx")).at(Q("l")), Q("dejavu sans"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(tk.window(WindowId::Lookup))->role(), QAccessible::Dialog);
        tk.setCaption(ui::lookup::kFull, "trnt");
        EXPECT_EQ(tk.caption(ui::lookup::kFull), "trnt");
        EXPECT_TRUE(qobject_cast<QPushButton*>(tk.widget(ui::lookup::kButton1))->isDefault());
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    };
    ASSERT_TRUE(tk.loadWindow(WindowId::Lookup, true));
    EXPECT_EQ(shadow, QFrame::Sunken);
    // Gone with its window: no stale control is reachable.
    EXPECT_EQ(tk.widget(ui::lookup::kShort1), nullptr);
    EXPECT_EQ(tk.caption(ui::lookup::kFull), "");
}

TEST(GuiPoster, QueuesOntoTheGuiThreadAndEndsWithTheToolkit) {
    auto tk = std::make_unique<platform::qt::QtToolkit>();
    auto post = tk->guiPoster();
    QThread* ranOn = nullptr;
    std::thread worker([&] { post([&] { ranOn = QThread::currentThread(); }); });
    worker.join();
    EXPECT_EQ(ranOn, nullptr);  // queued, not run on the spot
    QTest::qWait(10);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());

    bool ranLate = false;
    post([&] { ranLate = true; });
    tk.reset();  // what was still queued is dropped, and later posts do nothing
    post([&] { ranLate = true; });
    QTest::qWait(10);
    EXPECT_FALSE(ranLate);
}

}  // namespace
}  // namespace qttest
