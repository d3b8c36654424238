# SPDX-License-Identifier: GPL-3.0-or-later
"""The program writes no file: run from a read-only folder with a fresh HOME and
runtime folder, used through all its windows, then compared entry by entry with before."""
import os
import stat

import e2e
from e2e import check, wait_equal, wait_for


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    e2e.write_tone_mp3(os.path.join(data.path("音乐"), "a.mp3"), 440, 1.0, scratch)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    for dirpath, dirnames, filenames in os.walk(data.dir):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            os.chmod(full, os.stat(full).st_mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))
    os.chmod(data.dir, os.stat(data.dir).st_mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(runtime, mode=0o700)
    # Root ignores the write bits, so the listings are what really decide.
    watched = {"the program folder": data.dir, "HOME": home, "XDG_RUNTIME_DIR": runtime}
    before = {name: e2e.tree_listing(path) for name, path in watched.items()}

    p = e2e.start(data.exe, scratch=scratch, home=home, cwd=data.dir)
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
    p.point_into()
    p.type("q")
    wait_equal(lambda: p.pane(0), "已完成：1", 3, "a completed item")
    for button, _, _, item, (_, code) in e2e.LISTS:
        p.click(button)
        wait_equal(lambda: p.name("标签2"), item, 3, f"item {item}")
        p.type(code)
        wait_equal(lambda: p.pane(0), "已完成：1", 3, f"code of {item}")
    for box in ("选择框1", "选择框2", "选择框3", "选择框4"):
        p.click(box)
        p.click(box)
    p.click("按钮13")
    w = wait_for(lambda: [d for d in p.dialogs() if d.name == "反查码程序"], 5, "the lookup window")[0]
    p.point_into(w)
    p.type("的")
    p.key("Return")
    wait_equal(lambda: p.name("标签7", w), "rqyy", 3, "lookup of 的")
    p.key("Escape")
    p.wait_no_dialog()
    p.click("按钮16")
    p.wait_message_box()
    p.key("Return")
    p.wait_no_dialog()
    p.click("按钮1")
    wait_for(lambda: len(p.opened()) == 2, 3, "the web page and the music folder to open")
    p.point_into()
    p.key("Escape")
    check(p.wait_exit() == 0, "the program did not end normally")

    for name, path in watched.items():
        changes = e2e.diff_listings(before[name], e2e.tree_listing(path))
        check(not changes, f"{name} changed: " + ", ".join(changes))


e2e.run(scenario)
