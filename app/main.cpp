// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: builds the adapters, hands them to the drill logic and runs it.
#include "app/wiring.h"

int main(int argc, char** argv) {
    app::WiredProgram program(argc, argv);
    return program.run();
}
