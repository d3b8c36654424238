// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/drill_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>

#include "platform/gbk.h"

namespace bench {

const std::string& ProgramDir() {
    static const std::string dir = [] {
        std::string d = gbk::FromUtf8(QINGHE_BENCH_APP_DIR);
        if (d.empty() || d.back() != platform::kPathSeparator) d += platform::kPathSeparator;
        return d;
    }();
    return dir;
}

Drill::Drill() {
    // The first activation would run the program's own start-up (music, settings,
    // the common list) against the benchmark's folder; the benchmarks choose their lists.
    st.SetUpDone = true;
    st.ProgramDir = ProgramDir();
    tk.setEventSink(&router);
    if (!tk.loadWindow(ui::WindowId::Main, false)) {
        std::fprintf(stderr, "qinghe_bench: the main window did not load\n");
        std::exit(1);
    }
    settle();
}

Drill::~Drill() { tk.setEventSink(nullptr); }

void Drill::choose(const practice::PracticeList& list) {
    practice::ChoosePracticeList(st, sv, practice::ListRelativePath(list), list.mode);
}

QLineEdit* Drill::codeBox() const { return static_cast<QLineEdit*>(tk.widget(ui::main::kEdit1)); }

void Drill::type(char letter) {
    const Qt::Key key = letter == ' ' ? Qt::Key_Space : static_cast<Qt::Key>(Qt::Key_A + (letter - 'a'));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QLatin1Char(letter)));
    QCoreApplication::sendEvent(codeBox(), &press);
}

void Drill::settle() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Drill::nextItemWithCode(size_t letters) {
    for (int tries = 0; st.ExpectedCode.size() < letters && tries < 1000; ++tries) practice::ShowNextItem(st, sv);
}

char Drill::typeAllButLast() {
    tk.setContent(ui::main::kEdit1, "");
    const std::string code = st.ExpectedCode;
    for (size_t i = 0; i + 1 < code.size(); ++i) type(code[i]);
    settle();
    return code.back();
}

void Drill::openLookupWindow() {
    if (!tk.window(ui::WindowId::Lookup)) tk.loadWindow(ui::WindowId::Lookup, false);
    settle();
}

void Drill::clickLookupButton() { static_cast<QAbstractButton*>(tk.widget(ui::lookup::kButton1))->click(); }

namespace {
std::unique_ptr<Drill> gDrill;
}

Drill& TheDrill() {
    if (!gDrill) gDrill = std::make_unique<Drill>();
    return *gDrill;
}

void ReleaseDrill() { gDrill.reset(); }

const practice::PracticeList& ListOf(const char* button) {
    const practice::PracticeList* list = practice::FindPracticeList(button);
    if (!list) {
        std::fprintf(stderr, "qinghe_bench: no list button %s\n", button);
        std::exit(1);
    }
    return *list;
}

std::vector<std::string> PickItems(Drill& drill, const practice::PracticeList& list, size_t count) {
    drill.choose(list);
    std::vector<std::string> items;
    for (size_t i = 0; i < count; ++i) {
        practice::PickItem(drill.st, *drill.random);
        items.push_back(drill.st.CurrentItem);
    }
    return items;
}

}  // namespace bench
