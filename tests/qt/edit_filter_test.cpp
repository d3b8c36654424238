// SPDX-License-Identifier: GPL-3.0-or-later
// The code box's character filter: what reaches it, with which code, and what a
// refusal or the 5-byte limit leaves in the box.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include "fakes/fakes.h"
#include "platform/qt/widgets.h"
#include "support.h"

namespace qttest {
namespace {

using ui::main::kEdit1;

class EditFilterTest : public MainWindowTest {
protected:
    QLineEdit* edit() { return as<QLineEdit>("编辑框1"); }

    // Sends a key the way the window system does, with an explicit text.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(edit(), &up);
    }
    void commit(const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(edit(), &e);
    }
    void setBox(const char* utf8) {
        tk.setContent(kEdit1, gbk::G(utf8));
        edit()->end(false);
    }
};

TEST_F(EditFilterTest, KeysReachTheFilterAsCharacterCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;  // as the desktop reports it; Qt's own texts for control keys vary
        int code;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 0x61},
        {Qt::Key_A, Qt::ShiftModifier, "A", 0x41},
        {Qt::Key_Space, Qt::NoModifier, " ", 0x20},
        {Qt::Key_Semicolon, Qt::NoModifier, ";", 0x3B},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 0x08},
        {Qt::Key_Backspace, Qt::NoModifier, "", 0x08},
        {Qt::Key_C, Qt::ControlModifier, QString(QChar(0x03)), 0x03},
        {Qt::Key_C, Qt::ControlModifier, "c", 0x03},
        {Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)), 0x16},
        {Qt::Key_X, Qt::ControlModifier, QString(QChar(0x18)), 0x18},
        {Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)), 0x1A},
        {Qt::Key_Return, Qt::NoModifier, "\r", 0x0D},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 0x0D},
    };
    sink.accept = [](int) { return false; };
    for (const Case& c : cases) {
        sink.codes.clear();
        press(c.key, c.mods, c.text);
        ASSERT_EQ(sink.codes.size(), 1u) << c.key;
        EXPECT_EQ(sink.codes[0], c.code) << c.key;
    }
    EXPECT_TRUE(sink.clicks.empty());  // Enter clicks no button in the main window
}

TEST_F(EditFilterTest, RefusedCharactersLeaveTheBoxUntouched) {
    QGuiApplication::clipboard()->setText("zz");
    sink.accept = [](int) { return false; };
    setBox("ab");
    press(Qt::Key_C, Qt::NoModifier, "c");
    press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    press(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(tk.content(kEdit1), "ab");
    edit()->selectAll();
    press(Qt::Key_X, Qt::ControlModifier, QString(QChar(0x18)));
    EXPECT_EQ(tk.content(kEdit1), "ab");
    EXPECT_EQ(sink.codes, (std::vector<int>{'c', 0x08, 0x16, 0x0D, 0x18}));
}

TEST_F(EditFilterTest, AcceptedControlCharactersDoTheirUsualWork) {
    setBox("abc");
    press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(tk.content(kEdit1), "ab");
    QGuiApplication::clipboard()->setText("q");
    press(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    EXPECT_EQ(tk.content(kEdit1), "abq");
    press(Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
    EXPECT_EQ(tk.content(kEdit1), "ab");
    press(Qt::Key_D, Qt::NoModifier, "d");
    EXPECT_EQ(tk.content(kEdit1), "abd");
}

TEST_F(EditFilterTest, EditingKeysPassNoFilterAndWork) {
    sink.accept = [](int) { return false; };  // would block anything that reached it
    setBox("abc");
    press(Qt::Key_Left);
    EXPECT_EQ(edit()->cursorPosition(), 2);
    press(Qt::Key_Delete);
    EXPECT_EQ(tk.content(kEdit1), "ab");
    press(Qt::Key_Home);
    EXPECT_EQ(edit()->cursorPosition(), 0);
    press(Qt::Key_End);
    EXPECT_EQ(edit()->cursorPosition(), 2);
    EXPECT_TRUE(sink.codes.empty());
}

TEST_F(EditFilterTest, InputMethodTextGoesThroughTheFilterOneCharacterAtATime) {
    EXPECT_FALSE(edit()->testAttribute(Qt::WA_InputMethodEnabled));  // code keys must not be composed
    const int han = 0xBABA;                                          // 汉 in GBK
    sink.accept = [han](int code) { return code != han; };
    commit(Q("a汉b😀"));
    EXPECT_EQ(sink.codes, (std::vector<int>{'a', han, 'b', '?'}));  // GBK has no emoji: '?'
    EXPECT_EQ(edit()->text(), Q("ab😀"));
}

TEST_F(EditFilterTest, TheDrillRefusesATwoByteCharacterWhoseTrailByteIsTheLetter) {
    // The real drill behind the box, waiting for "kh": 乲 is 0x81 0x6B in GBK.
    fakes::FakeTableStore store;
    fakes::FakeAudio audio;
    shell::MusicPlayer music{audio};
    fakes::ScriptedRandom random;
    app::Services services{tk, store, music, random, ""};
    app::ProgramState state;
    state.ExpectedCode = "kh";
    app::EventRouter router(state, services);
    tk.setEventSink(&router);
    commit(Q("乲"));
    press(Qt::Key_unknown, Qt::NoModifier, Q("乲"));
    EXPECT_EQ(edit()->text(), "");
    press(Qt::Key_K, Qt::NoModifier, "k");
    EXPECT_EQ(edit()->text(), "k");
    tk.setEventSink(&sink);
}

TEST_F(EditFilterTest, AtMostFiveGbkBytesWhateverTheFilterSays) {
    commit(Q("汉字"));
    press(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(tk.content(kEdit1), gbk::G("汉字a"));
    press(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(tk.content(kEdit1), gbk::G("汉字a"));
    EXPECT_EQ(sink.codes.back(), 'b');  // the filter saw it; the box still refused it

    // An input method committing past the limit gets in only as far as it fits.
    setBox("");
    commit(Q("abcdef"));
    EXPECT_EQ(tk.content(kEdit1), "abcde");
}

TEST_F(EditFilterTest, PasteSkipsTheFilterButNotTheLimit) {
    setBox("a");
    QGuiApplication::clipboard()->setText(Q("汉字"));
    edit()->paste();  // what the context menu's paste does
    EXPECT_EQ(tk.content(kEdit1), gbk::G("a汉字"));
    QGuiApplication::clipboard()->setText("b");
    edit()->paste();
    EXPECT_EQ(tk.content(kEdit1), gbk::G("a汉字"));
    setBox("");
    QGuiApplication::clipboard()->setText("abcdef");
    edit()->paste();
    EXPECT_EQ(tk.content(kEdit1), "");
    EXPECT_TRUE(sink.codes.empty());
}

TEST_F(EditFilterTest, ContentRoundTripsAsGbk) {
    tk.setContent(kEdit1, gbk::G("一a"));
    EXPECT_EQ(edit()->text(), Q("一a"));
    EXPECT_EQ(tk.content(kEdit1), gbk::G("一a"));
}

// An input method composes only into a box that says it accepts compositions.
TEST_F(EditFilterTest, CodeBoxRefusesInputMethodsLookupBoxKeepsThem) {
    auto accepts = [](QWidget* box) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(box, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    EXPECT_FALSE(accepts(edit()));
    EXPECT_FALSE(edit()->testAttribute(Qt::WA_InputMethodEnabled));
    bool lookupAccepts = false;
    sink.created = [&](WindowId) {
        lookupAccepts = accepts(tk.widget(ui::lookup::kEdit1));
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    };
    ASSERT_TRUE(tk.loadWindow(WindowId::Lookup, true));
    EXPECT_TRUE(lookupAccepts);
    EXPECT_FALSE(accepts(edit()));  // still, after the focus came back
}

TEST_F(EditFilterTest, BeepShowsARedFrameForAMoment) {
    auto* box = static_cast<platform::qt::detail::FilterLineEdit*>(edit());
    auto edgeIsRed = [box] {
        const QImage shot = box->grab().toImage();
        const QColor c = shot.pixelColor(shot.width() / 2, 1);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    setBox("ab");
    EXPECT_FALSE(edgeIsRed());
    tk.beep();
    EXPECT_TRUE(box->showingRefusal());
    EXPECT_TRUE(edgeIsRed());
    EXPECT_EQ(tk.content(kEdit1), "ab");
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->showingRefusal(); }, 2000));
    EXPECT_FALSE(edgeIsRed());
}

// The code box draws its panel from a copy kept per look; each look must be the
// one the application's style draws, whatever look came before it.
TEST_F(EditFilterTest, CodeBoxPanelIsTheStylesInEveryLook) {
    struct Look {
        QSize size;
        QStyle::State state;
    };
    const QStyle::State on = QStyle::State_Enabled | QStyle::State_Active;
    const Look looks[] = {
        {{120, 30}, on},
        {{120, 30}, on | QStyle::State_HasFocus},
        {{120, 30}, QStyle::State_None},
        {{64, 22}, on | QStyle::State_HasFocus},
        {{120, 30}, on},  // the first again, after others
        {{120, 30}, on | QStyle::State_HasFocus},
    };
    auto draw = [this](const QStyle* style, const Look& look) {
        QStyleOptionFrame option;
        option.initFrom(edit());
        option.rect = QRect(QPoint(5, 3), look.size);
        option.state = look.state;
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit());
        QImage image(look.size + QSize(10, 6), QImage::Format_RGB32);
        image.fill(QColor(240, 200, 160));  // the panel's edges blend over it
        QPainter p(&image);
        style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, edit());
        return image;
    };
    ASSERT_NE(edit()->style(), QApplication::style());
    for (const Look& look : looks) {
        SCOPED_TRACE(testing::Message() << look.size.width() << "x" << look.size.height() << " state "
                                        << int(look.state));
        const QImage expected = draw(QApplication::style(), look);
        EXPECT_EQ(draw(edit()->style(), look), expected);
    }
}

TEST(GbkCharacterCode, SpellsCharactersAsTheProgramDoes) {
    using platform::qt::detail::GbkCharacterCode;
    EXPECT_EQ(GbkCharacterCode(U'q'), 0x71);
    EXPECT_EQ(GbkCharacterCode(U'一'), 0xD2BB);
    EXPECT_EQ(GbkCharacterCode(U'　'), 0xA1A1);  // full-width space
    EXPECT_EQ(GbkCharacterCode(U'\U0001F600'), '?');
}

}  // namespace
}  // namespace qttest
