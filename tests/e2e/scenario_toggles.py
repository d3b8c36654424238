# SPDX-License-Identifier: GPL-3.0-or-later
"""The three display toggles: what they hide, the window height, and the current
content shown again when they are checked."""
import e2e
from e2e import check, wait_equal, wait_for


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
    full = p.extents(p.main)
    bar = lambda: p.extents(p.control("状态条1"))

    # 拆字键位: the keyboard goes, the window loses the 232 pixels between 620 and 388,
    # and the status bar stays at its bottom edge.
    p.click("选择框4")
    wait_for(lambda: not p.showing("画板1"), 3, "the keyboard chart to hide")
    check(not p.checked("选择框4"), "拆字键位 still checked")
    wait_for(lambda: p.extents(p.main)[3] == full[3] - 232, 3, "the window to shrink by 232 pixels")
    x, y, w, h = p.extents(p.main)
    bx, by, bw, bh = bar()
    check(by + bh == y + h and bw == w, f"status bar {bar()} not docked at the bottom of {p.extents(p.main)}")
    check(p.showing("状态条1 pane 0"), "status bar hidden")

    p.point_into()
    p.type("q")  # the focus stayed in the code box; the marker keeps drawing while the chart is hidden
    wait_equal(lambda: p.pane(0), "已完成：1", 3, "count with the chart hidden")
    p.click("按钮5")  # 键: the next letter is q; type it so that v is framed, unseen
    wait_equal(lambda: p.name("标签2"), "键", 3, "item 键")
    p.type("q")
    wait_equal(lambda: p.text("编辑框1"), "q", 3, "first letter of qvfp")

    p.click("选择框4")
    wait_for(lambda: p.showing("画板1"), 3, "the keyboard chart to show again")
    wait_for(lambda: p.extents(p.main)[3] == full[3], 3, "the window back at full height")
    bx, by, bw, bh = bar()
    check(by + bh == full[1] + full[3], "status bar not at the bottom after growing")
    p.wait_framed("v")

    # 拆字图解: hidden while another item is chosen; shown again, it has the new diagram.
    p.click("选择框2")
    wait_for(lambda: not p.showing("画板2"), 3, "the diagrams to hide")
    check(p.extents(p.main)[3] == full[3], "the diagram toggle changed the window height")
    p.click("按钮10")  # 五笔
    wait_equal(lambda: p.name("标签2"), "五笔", 3, "item 五笔")
    p.click("选择框2")
    wait_for(lambda: p.showing("画板2"), 3, "the diagrams to show again")
    wait_for(lambda: p.slot_colours_ok("五笔"), 3, "the diagrams of 五笔")

    # 拆字类别: the label hides but keeps being written; twice leaves it shown.
    p.click("选择框3")
    wait_for(lambda: not p.showing("标签1"), 3, "the category text to hide")
    p.click("按钮12")
    wait_equal(lambda: p.name("标签2"), "中华人民", 3, "item 中华人民")
    p.click("选择框3")
    wait_for(lambda: p.showing("标签1"), 3, "the category text to show again")
    check(p.name("标签1") == "四字词组\nkwwn", f"category text after showing: {p.name('标签1')!r}")
    p.click("选择框3")
    p.click("选择框3")
    wait_for(lambda: p.showing("标签1") and p.checked("选择框3"), 3, "the category text after two clicks")
    check(p.name("标签1") == "四字词组\nkwwn", "category text changed by the toggle")


e2e.run(scenario)
