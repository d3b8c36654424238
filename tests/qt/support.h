// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording event sink and a fixture that loads the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "platform/qt/qt_toolkit.h"

namespace qttest {

using platform::Ctl;
using platform::WindowId;

struct RecordingSink : platform::EventSink {
    std::vector<std::string> clicks, doubleClicks, ticks;
    std::vector<int> codes;
    int firstActivations = 0;
    std::vector<WindowId> creations;
    std::function<bool(int)> accept = [](int) { return true; };
    std::function<void(const Ctl&)> clicked;
    std::function<void(WindowId)> created;

    void onClick(const Ctl& c) override {
        clicks.emplace_back(c.name);
        if (clicked) clicked(c);
    }
    void onDoubleClick(const Ctl& c) override { doubleClicks.emplace_back(c.name); }
    bool onCharacter(const Ctl&, int code) override {
        codes.push_back(code);
        return accept(code);
    }
    void onTick(const Ctl& c) override { ticks.emplace_back(c.name); }
    void onFirstActivation(WindowId) override { ++firstActivations; }
    void onCreate(WindowId w) override {
        creations.push_back(w);
        if (created) created(w);
    }
};

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk.setEventSink(&sink);
        ASSERT_TRUE(tk.loadWindow(WindowId::Main, false));
        main = tk.window(WindowId::Main);
        ASSERT_NE(main, nullptr);
    }
    QWidget* w(const char* name) { return tk.widget(Ctl{WindowId::Main, name}); }
    template <class T>
    T* as(const char* name) {
        return qobject_cast<T*>(w(name));
    }

    RecordingSink sink;
    platform::qt::QtToolkit tk;
    QWidget* main = nullptr;
};

}  // namespace qttest
