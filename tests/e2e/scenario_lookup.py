# SPDX-License-Identifier: GPL-3.0-or-later
"""The lookup window by keyboard: a character typed into it, Enter, its codes and
its diagram; the first character only; characters without short codes or
missing from the table; a modal window that Esc closes."""
import e2e
from e2e import check, wait_equal, wait_for

CODES = ("标签2", "标签3", "标签5", "标签7")


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
    p.point_into()
    p.type("q")
    wait_equal(lambda: p.pane(0), "已完成：1", 3, "count before the lookup")

    def open_lookup():
        p.click("按钮13")
        w = wait_for(lambda: [d for d in p.dialogs() if d.name == "反查码程序"], 5, "the lookup window")[0]
        wait_for(lambda: p.control("编辑框1", w).getState().contains(e2e.pyatspi.STATE_FOCUSED), 3,
                 "the focus in the lookup box")
        return w

    w = open_lookup()
    codes = lambda: [p.name(n, w) for n in CODES]
    box = lambda: p.text("编辑框1", w)
    check(codes() == ["", "", "", ""], f"code labels at start: {codes()}")
    shot = e2e.screenshot()
    # The prompt is drawn in black at the top-left corner of the canvas.
    px = p.canvas(shot, "画板2", w)
    dark = sum(1 for x in range(0, 440, 2) for y in range(0, 60, 2) if max(px(x, y)) < 80)
    check(dark > 100, "no prompt on the lookup canvas")

    p.point_into(w)
    p.type("键")
    wait_equal(box, "键", 3, "typed character in the lookup box")
    p.key("Return")  # the default button: Enter runs the lookup
    wait_equal(codes, ["", "", "", "qvfp"], 3, "codes of 键")
    check(box() == "", "the lookup box was not emptied")
    wait_for(lambda: e2e.close_to(p.canvas_pixel(e2e.screenshot(), "画板2", 140, 50, w), e2e.CHARS["键"][5]),
             3, "the diagram of 键 (150 pixels wide)")

    # Two characters, the button clicked with the mouse: only the first counts. The
    # smaller picture of 学 is drawn over the wider one of 键 without clearing.
    p.type("学习")
    wait_equal(box, "学习", 3, "two characters in the lookup box")
    p.click("按钮1", w)
    wait_equal(codes, ["", "ip", "ipb", "ipbf"], 3, "codes of 学")
    check(box() == "", "the lookup box was not emptied after two characters")
    shot = e2e.screenshot()
    check(e2e.close_to(p.canvas_pixel(shot, "画板2", 30, 30, w), e2e.CHARS["学"][5]), "diagram of 学 missing")
    check(e2e.close_to(p.canvas_pixel(shot, "画板2", 140, 50, w), e2e.CHARS["键"][5]),
          "the canvas was cleared before drawing")

    # A character with all short codes fills every label.
    p.type("的")
    p.key("Return")
    wait_equal(codes, ["r", "", "rqy", "rqyy"], 3, "codes of 的")

    # A character that the table lacks, and an input starting with a letter: nothing changes.
    for typed in ("书", "ab"):
        p.type(typed)
        wait_equal(box, typed, 3, f"{typed} in the lookup box")
        p.key("Return")
        p.type("x")  # after the Enter has been handled
        wait_equal(box, typed + "x", 3, f"box still holding {typed}")
        check(codes() == ["r", "", "rqy", "rqyy"], f"labels changed by {typed}: {codes()}")
        p.key("ctrl+a", "Delete")
        wait_equal(box, "", 3, "box emptied by hand")

    # An empty box: Enter does nothing, and no message appears.
    p.key("Return")
    check([d.name for d in p.dialogs()] == ["反查码程序"], "a message appeared for the empty lookup")

    # Modal: the main window takes no clicks while the lookup window is open.
    p.click("按钮7")
    p.type("人")
    p.key("Return")
    wait_equal(codes, ["w", "", "", "wwww"], 3, "codes of 人")
    check(p.pane(0) == "已完成：1", "the main window took a click while the lookup window was open")

    p.key("Escape")
    p.wait_no_dialog()
    p.click("按钮7")
    wait_equal(lambda: p.pane(0), "已完成：0", 3, "the main window's input back after Esc")

    # Opened again: a fresh window with the prompt and empty labels.
    w = open_lookup()
    check([p.name(n, w) for n in CODES] == ["", "", "", ""], "labels not empty after reopening")
    p.key("Escape")
    p.wait_no_dialog()


e2e.run(scenario)
