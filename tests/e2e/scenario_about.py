# SPDX-License-Identifier: GPL-3.0-or-later
"""The about box with the settings texts and the address it opens, the rotating
status messages (also behind the open box), and the home page on a double click."""
import time

import e2e
from e2e import check, wait_equal, wait_for


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)
    started = time.monotonic()
    home = f"http://{args.web_host}/?wb2"
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
    check(p.pane(3) == "青禾码坊助你快速成为五笔打字高手！", "pane 3 at start")

    p.click("按钮16")
    box = p.wait_message_box()
    check(box.name == "云栈提醒您：", f"about box caption {box.name!r}")
    texts = p.dialog_texts(box)
    check("学习中心\r\n\r\n010-62345678\r\n\r\n欢迎来信" in texts, f"about box texts {texts}")
    check(p.opened() == [], "an address was opened before the box was closed")

    # The timers go on behind the modal box: the maker's line comes ten seconds after start.
    wait_equal(lambda: p.pane(3), f"云栈 {args.web_host} 软件中心竭诚为您服务！", 12, "message 2")
    check(9.0 <= time.monotonic() - started <= 12.0, "message 2 did not come after ten seconds")
    check(p.dialogs(), "the about box closed by itself")
    p.key("Return")
    p.wait_no_dialog()
    wait_for(lambda: p.opened() == ["http://example.org/learn"], 3, "the configured address to open")

    # A double click anywhere on the status bar opens the maker's home page, never the setting.
    x, y, w, h = p.extents(p.control("状态条1"))
    p.click_at(x + 150, y + h // 2, double=True)
    wait_for(lambda: p.opened() == ["http://example.org/learn", home], 3, "the home page to open")

    wait_equal(lambda: p.pane(3), "学习中心 010-62345678", 12, "message 3")
    check(19.0 <= time.monotonic() - started <= 22.5, "message 3 did not come ten seconds later")


e2e.run(scenario)
