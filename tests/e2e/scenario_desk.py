# SPDX-License-Identifier: GPL-3.0-or-later
"""The learner's desk: clicks on the check boxes and the music buttons leave the
keyboard focus in the code box, a refused letter shows on the box, the running
list's button is marked, and a screen reader finds each thing by its role."""
import time

import e2e
from e2e import check, pyatspi, wait_equal, wait_for


def red_frame(p, shot):
    """Whether the code box's edge is red on all four sides."""
    x, y, w, h = p.extents(p.control("编辑框1"))
    sides = [(x + w // 2, y + 1), (x + w // 2, y + h - 2), (x + 1, y + h // 2), (x + w - 2, y + h // 2)]
    return all(e2e.is_red(shot.pixel(sx, sy)) for sx, sy in sides)


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
    box = lambda: p.text("编辑框1")
    p.point_into()

    # A screen reader's view of the main window.
    check(p.main.getRoleName() == "frame", f"main window role {p.main.getRoleName()!r}")
    check(p.main.name == p.title() and p.main.name.startswith("青禾码坊"), f"main window name {p.main.name!r}")
    bar = p.control("状态条1")
    check(bar.getRoleName() == "status bar", f"status bar role {bar.getRoleName()!r}")
    panes = [c for c in bar if c is not None]
    check([c.getRoleName() for c in panes] == ["label"] * 4, f"status bar panes {[c.getRoleName() for c in panes]}")
    check(panes[0].name == "已完成：0" and panes[3].name.startswith("青禾码坊"), f"pane texts {[c.name for c in panes]}")
    wait_for(lambda: panes[1].name.startswith("已执行时间"), 3, "the clock's text read from its pane")
    edit = p.control("编辑框1")
    check(edit.getRoleName() in ("entry", "text") and edit.name == "编码",
          f"code box {edit.getRoleName()!r} named {edit.name!r}")
    check(edit.getState().contains(pyatspi.STATE_EDITABLE), "code box not editable")
    for name, caption in [("按钮2", "一级简码"), ("按钮13", "反查码"), ("按钮1", "音乐管理"),
                          ("选择框1", "播放音乐"), ("选择框4", "拆字键位")]:
        c = p.control(name)
        check(c.name == caption, f"{name} reads {c.name!r}, not its caption {caption!r}")
    check(p.control("选择框4").getRoleName() == "check box", "拆字键位 is not a check box")

    # The running list: 常用字 from the start, then the one chosen, and only that one.
    marked = lambda: sorted(b for b, *_ in e2e.LISTS if p.checked(b))
    wait_equal(marked, ["按钮7"], 3, "the list marked at start")
    p.click("按钮5")
    wait_equal(marked, ["按钮5"], 3, "the list marked after 四码字")
    p.click("按钮5")  # the same list again stays marked
    wait_equal(marked, ["按钮5"], 3, "the list marked after 四码字 twice")
    check(p.name("按钮5") == "四码字", "caption of the marked button changed")
    b5 = p.control("按钮5")
    check(b5.getRoleName() == "push button" and b5.name == "四码字", f"四码字 reads as {b5.getRoleName()!r} {b5.name!r}")
    check(b5.getState().contains(pyatspi.STATE_CHECKED), "the running list's button does not read as checked")
    check(not p.control("按钮7").getState().contains(pyatspi.STATE_CHECKED), "常用字 still reads as checked")

    # After a click on a check box or a music button, typing goes on in the code box.
    p.wait_framed("q")
    typed = ""
    for control, letter in [("选择框4", "q"), ("选择框4", "v"), ("选择框3", "f"), ("选择框2", "p"),
                            ("选择框1", "q"), ("按钮1", "v")]:
        p.click(control)
        p.type(letter)
        typed = "" if typed + letter == "qvfp" else typed + letter
        wait_equal(box, typed, 3, f"code box after a click on {control} and {letter!r}")
    check(p.pane(0) == "已完成：1", f"count after the clicks: {p.pane(0)!r}")
    check(p.opened(), "音乐管理 opened nothing")

    # A refused letter: the box's frame turns red for a moment, the box keeps its text.
    shot = e2e.screenshot()
    check(not red_frame(p, shot), "the code box is red before any refusal")
    e2e.xdotool("key", "x")
    seen = False
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline and not seen:
        seen = red_frame(p, e2e.screenshot())
    check(seen, "no red frame on the code box after a refused letter")
    wait_for(lambda: not red_frame(p, e2e.screenshot()), 2, "the red frame to go again")
    check(box() == "qv", f"code box after the refused letter: {box()!r}")

    # The lookup window is a dialog.
    p.click("按钮13")
    w = wait_for(lambda: [d for d in p.dialogs() if d.name == "反查码程序"], 5, "the lookup window")[0]
    check(w.getRoleName() == "dialog", f"lookup window role {w.getRoleName()!r}")
    p.key("Escape")
    p.wait_no_dialog()


e2e.run(scenario)
