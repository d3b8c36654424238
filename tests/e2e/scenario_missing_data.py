# SPDX-License-Identifier: GPL-3.0-or-later
"""No data.edb and no settings file: the message box for every item and lookup,
the item still shown, nothing accepted; the about box empty and the maker's
address opened."""
import e2e
from e2e import check, wait_equal, wait_for


def close_box(p, expected_text):
    box = p.wait_message_box()
    check(box.name == "信息：", f"message box caption {box.name!r}")
    texts = p.dialog_texts(box)
    check(expected_text in texts, f"message box texts {texts}")
    p.key("Return")
    wait_for(lambda: box not in p.dialogs() and all(d.name != "信息：" for d in p.dialogs()), 3,
             "the message box to close")


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe, with_db=False, settings=None)
    p = e2e.start(data.exe, scratch=scratch)

    close_box(p, "打开数据库失败")  # at start-up, for the first item
    check(p.name("标签2") == "我", f"item not shown: {p.name('标签2')!r}")
    check(p.name("标签1") == "", "category text without a table")
    check(p.title() == "青禾码坊 - 云栈", f"title without settings: {p.title()!r}")
    check(p.pane(0) == "已完成：0", "count at start")

    p.click("按钮5")
    close_box(p, "打开数据库失败")
    check(p.name("标签2") == "键", "item of the four-code list not shown")
    check(p.name("标签1") == "", "category text written without a table")

    # No answer is known: every letter is refused.
    p.point_into()
    p.type("qvfp")
    p.key("Home")
    p.type("q")
    check(p.text("编辑框1") == "", f"box took letters: {p.text('编辑框1')!r}")
    check(p.pane(0) == "已完成：0", "an item was completed without a table")

    p.click("按钮13")
    w = wait_for(lambda: [d for d in p.dialogs() if d.name == "反查码程序"], 5, "the lookup window")[0]
    p.point_into(w)
    p.type("的")
    wait_equal(lambda: p.text("编辑框1", w), "的", 3, "the lookup box")
    p.key("Return")
    close_box(p, "打开数据库失败")
    check(p.text("编辑框1", w) == "的", "the lookup box lost its text")
    check(p.name("标签7", w) == "", "a code was shown without a table")
    p.key("Escape")
    p.wait_no_dialog()

    # No settings: the about box holds only its line breaks, then the maker's page opens.
    p.click("按钮16")
    box = p.wait_message_box()
    check(box.name == "云栈提醒您：", "about box caption")
    check("\r\n\r\n\r\n\r\n" in p.dialog_texts(box), f"about box texts {p.dialog_texts(box)}")
    p.key("Return")
    p.wait_no_dialog()
    wait_for(lambda: p.opened() == [f"http://{args.web_host}/?wb2"], 3, "the maker's address to open")


e2e.run(scenario)
