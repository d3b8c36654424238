# SPDX-License-Identifier: GPL-3.0-or-later
"""Typing codes: wrong and upper-case letters are refused, right ones enter the
box and move the key frame, the last letter brings the next item."""
import e2e
from e2e import check, wait_equal


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
    box = lambda: p.text("编辑框1")
    p.point_into()

    # A one-letter answer completes at once; the box never keeps the letter.
    p.type("q")
    wait_equal(lambda: p.pane(0), "已完成：1", 3, "count after the one-letter code")
    check(box() == "", f"box after a complete code: {box()!r}")
    check(p.name("标签2") == "我", "item after completion")

    p.click("按钮5")  # the four-code list: 键, qvfp
    wait_equal(lambda: p.name("标签1"), "全码汉字\nqvfp", 3, "category of 键")
    check(p.pane(0) == "已完成：0", "count not reset by the list button")
    p.wait_framed("q")

    # Refused characters never reach the box: only the right letter typed after them shows.
    p.type("Qxq")
    wait_equal(box, "q", 3, "box after Q, x, q")
    p.wait_framed("v")

    # Backspace, Enter and the editing shortcuts arrive as characters and are refused too.
    p.key("BackSpace", "Return", "ctrl+v", "ctrl+z", "ctrl+x", "ctrl+c")
    p.type("Vv")
    wait_equal(box, "qv", 3, "box after the control characters and V, v")
    check(not p.dialogs(), "Enter in the code box opened a window")
    p.wait_framed("f")

    # A letter typed with the caret inside is checked against the end of the content
    # and inserted at the caret.
    p.key("Left")
    p.type("f")
    wait_equal(box, "qfv", 3, "box after f typed before v")
    p.wait_framed("p")

    # Delete and the arrow keys send no character: they edit the box as usual.
    p.key("Home", "Delete", "Delete", "Delete")
    wait_equal(box, "", 3, "box after Delete")

    p.type("qvf")
    wait_equal(box, "qvf", 3, "box before the last letter")
    check(p.pane(0) == "已完成：0", "completed early")
    p.type("p")
    wait_equal(lambda: p.pane(0), "已完成：1", 3, "count after qvfp")
    check(box() == "", f"box after the complete code: {box()!r}")
    p.wait_framed("q")

    p.key("Escape")
    check(p.wait_exit() == 0, "Esc in the code box did not end the program")


e2e.run(scenario)
