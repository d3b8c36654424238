// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the handlers reach outside the program state: the toolkit, the table
// store, the music player and the random source. All narrow interfaces.
#include <string>

#include "platform/table_store.h"
#include "platform/toolkit.h"
#include "practice/random.h"

namespace shell {
class MusicPlayer;
}

namespace app {

struct Services {
    platform::Toolkit& tk;
    platform::TableStore& store;
    shell::MusicPlayer& music;
    practice::RandomSource& random;
    std::string defaultWebHost;  // host of the maker's home page (build setting)
};

}  // namespace app
