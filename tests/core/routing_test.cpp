// SPDX-License-Identifier: GPL-3.0-or-later
// The controls the program names against the window layouts: a control renamed
// on one side only would leave its clicks unheard.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/program.h"
#include "fakes/fakes.h"
#include "practice/practice.h"
#include "ui/layout.h"

namespace {

using fakes::Key;
using ui::Kind;

const ui::ControlSpec* EntryOf(const ui::Ctl& c) {
    for (const auto& entry : ui::windowSpec(c.window).controls)
        if (c.name == entry.name) return &entry;
    return nullptr;
}

bool IsKind(const ui::Ctl& c, std::initializer_list<Kind> kinds) {
    const ui::ControlSpec* entry = EntryOf(c);
    if (!entry) return false;
    for (Kind k : kinds)
        if (entry->kind == k) return true;
    return false;
}

}  // namespace

TEST(Routing, EveryControlTheProgramNamesStandsInItsWindow) {
    for (const ui::Ctl& c : ui::kNamedControls) EXPECT_NE(EntryOf(c), nullptr) << Key(c);

    using E = app::Route::Event;
    for (const app::Route& r : app::Routes()) {
        switch (r.event) {
        case E::Click: EXPECT_TRUE(IsKind(r.control, {Kind::Button, Kind::CheckBox})) << Key(r.control); break;
        case E::DoubleClick: EXPECT_TRUE(IsKind(r.control, {Kind::StatusBar})) << Key(r.control); break;
        case E::Tick: EXPECT_TRUE(IsKind(r.control, {Kind::Timer})) << Key(r.control); break;
        }
    }
    for (const auto& list : practice::PracticeLists()) {
        const ui::Ctl button{ui::WindowId::Main, list.button};
        EXPECT_TRUE(IsKind(button, {Kind::Button})) << Key(button);
    }
    EXPECT_TRUE(IsKind(app::kStartUpList, {Kind::Button}));
    EXPECT_NE(practice::FindPracticeList(app::kStartUpList.name), nullptr);
    EXPECT_TRUE(IsKind(app::kFilteredEdit, {Kind::Edit}));
}

TEST(Routing, EveryButtonAndCheckBoxOfALayoutIsRoutedOnce) {
    for (ui::WindowId window : {ui::WindowId::Main, ui::WindowId::Lookup}) {
        std::set<std::string> names;
        for (const auto& entry : ui::windowSpec(window).controls) {
            EXPECT_TRUE(names.insert(entry.name).second) << "two controls named " << entry.name;
            if (entry.kind != Kind::Button && entry.kind != Kind::CheckBox) continue;
            const ui::Ctl c{window, entry.name};
            int routes = window == ui::WindowId::Main && practice::FindPracticeList(entry.name) ? 1 : 0;
            for (const app::Route& r : app::Routes())
                if (r.event == app::Route::Event::Click && r.control.window == window && r.control.name == entry.name)
                    ++routes;
            EXPECT_EQ(routes, 1) << Key(c);
        }
    }
}
