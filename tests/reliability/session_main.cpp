// SPDX-License-Identifier: GPL-3.0-or-later
// A whole session of the program, scripted: the program's own adapters and
// wiring, and a learner who, once the window is up, chooses every list,
// types each first answer, looks a character up, flips every check box, lets the
// clock tick and presses Esc. It prints what it saw, one line per step, and
// ends with 0 only when every step showed what it should.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/wiring.h"
#include "platform/gbk.h"
#include "platform/qt/widgets.h"
#include "practice/practice.h"

namespace {

using platform::Ctl;
using platform::WindowId;

int g_failures = 0;

void Say(const std::string& line) { std::printf("%s\n", line.c_str()); }
void Check(bool ok, const std::string& what) {
    if (!ok) ++g_failures;
    Say(std::string(ok ? "ok " : "FAIL ") + what);
}

class Learner final : public platform::EventSink {
public:
    Learner(app::ProgramState& st, app::EventRouter& router, platform::qt::QtToolkit& tk)
        : st_(st), router_(router), tk_(tk) {
        // No message box is expected; one that comes is noted and answered, so
        // that a broken fixture fails the session instead of hanging it.
        QObject::connect(&boxWatch_, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Check(false, "message box: " + box->text().toStdString());
                box->accept();
            }
        });
        boxWatch_.start(100);
    }

    void onClick(const Ctl& c) override { router_.onClick(c); }
    void onDoubleClick(const Ctl& c) override { router_.onDoubleClick(c); }
    bool onCharacter(const Ctl& c, int code) override { return router_.onCharacter(c, code); }
    void onTick(const Ctl& c) override { router_.onTick(c); }
    void onCreate(WindowId w) override {
        router_.onCreate(w);
        if (w == WindowId::Lookup) QTimer::singleShot(50, [this] { useLookupWindow(); });
    }
    void onFirstActivation(WindowId w) override {
        router_.onFirstActivation(w);
        QTimer::singleShot(0, [this] { practise(); });
    }

private:
    template <class T>
    T* find(const Ctl& c) {
        return qobject_cast<T*>(tk_.widget(c));
    }
    std::string pane(int i) {
        auto* bar = static_cast<platform::qt::detail::StatusBar*>(tk_.widget(ui::main::kStatusBar));
        return bar && bar->pane(i) ? bar->pane(i)->text().toStdString() : std::string();
    }
    QLineEdit* codeBox() { return find<QLineEdit>(ui::main::kEdit1); }

    void practise() {
        Check(pane(0) == "已完成：0", "start-up shows the first item: " + pane(0));
        if (QWidget* main = tk_.window(WindowId::Main)) Say("title " + main->windowTitle().toStdString());
        for (const auto& list : practice::PracticeLists()) {
            find<QPushButton>(Ctl{WindowId::Main, list.button})->click();
            const std::string code = st_.ExpectedCode;
            const std::string item = gbk::ToUtf8(st_.CurrentItem);
            QTest::keyClicks(codeBox(), QString::fromStdString(code));
            Check(!code.empty() && pane(0) == "已完成：1" && codeBox()->text().isEmpty(),
                  "list " + std::string(list.button) + " item " + item + " code " + code + ": " + pane(0));
        }
        // A wrong letter is refused and stays out of the box.
        QTest::keyClick(codeBox(), Qt::Key_Z);
        Check(codeBox()->text().isEmpty(), "a wrong letter stays out of the box");

        find<QPushButton>(ui::main::kButtonLookup)->click();  // returns when the lookup window closed
        Check(looked_ == "khkk", "lookup window showed the full code " + looked_);

        using namespace ui::main;
        for (const Ctl& box : {kCheckMusic, kCheckDiagrams, kCheckCategory, kCheckKeyboard}) {
            auto* b = find<QCheckBox>(box);
            b->click();
            b->click();
            Check(b->isChecked(), "check box " + std::string(box.name) + " back on");
        }
        Check(st_.MusicOn == 1, "music wanted");

        QTest::qWait(1200);
        Check(pane(1) == "已执行时间：00:00:01", "the clock ticked: " + pane(1));
        QTest::keyClick(codeBox(), Qt::Key_Escape);  // closes the main window, ends the program
    }

    void useLookupWindow() {
        auto* edit = find<QLineEdit>(ui::lookup::kEdit1);
        auto* button = find<QPushButton>(ui::lookup::kButton1);
        if (!edit || !button) {
            Check(false, "lookup window controls");
        } else {
            edit->setText(QStringLiteral("中"));
            button->click();
            if (auto* full = find<QLabel>(ui::lookup::kFull)) looked_ = full->text().toStdString();
        }
        if (QWidget* dialog = tk_.window(WindowId::Lookup)) dialog->close();
    }

    app::ProgramState& st_;
    app::EventRouter& router_;
    platform::qt::QtToolkit& tk_;
    std::string looked_;
    QTimer boxWatch_;
};

}  // namespace

int main(int argc, char** argv) {
    app::WiredProgram program(argc, argv);
    Learner learner(program.state, program.router, program.toolkit);
    const int result = program.run(&learner);
    Say("program ended with " + std::to_string(result));
    return g_failures == 0 && result == 0 ? 0 : 1;
}
