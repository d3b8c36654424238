# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up: the title from the settings file, the first item of the common list,
the pane texts, the first key framed, and Esc ending the program."""
import e2e
from e2e import check, wait_equal

# Title setting as written in the file, and the window title it gives.
TITLES = [
    ("学习中心", "青禾码坊 - 学习中心"),
    ("   ", "青禾码坊 - 云栈"),  # blanks only: the maker's name stays
    (" 云栈学堂", "青禾码坊 -  云栈学堂"),  # the leading blank shows; the inserted name is not replaced again
]


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)  # started from another folder: data is found beside the program

    wait_equal(p.title, "青禾码坊 - 学习中心", 5, "window title")
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item of the common list")
    check(p.name("标签1") == "一级简码\nq", f"category text: {p.name('标签1')!r}")
    check(p.pane(0) == "已完成：0", f"pane 0: {p.pane(0)!r}")
    check(p.pane(3) == "青禾码坊助你快速成为五笔打字高手！", f"pane 3: {p.pane(3)!r}")
    wait_equal(lambda: p.pane(1), "已执行时间：00:00:01", 3, "elapsed time after the first tick")
    check(p.pane(2) == "速度： 0 个 / 分钟", f"pane 2: {p.pane(2)!r}")

    for box in ("选择框1", "选择框2", "选择框3", "选择框4"):
        check(p.checked(box), f"{box} starts unchecked")
    edit = p.control("编辑框1")
    check(edit.getState().contains(e2e.pyatspi.STATE_FOCUSED), "the code box does not have the focus")
    check(p.text("编辑框1") == "", "the code box is not empty")

    p.wait_framed("q")
    shot = e2e.screenshot()
    # The picture of 我 is 100 pixels wide and drawn in its own size from the left edge.
    check(e2e.close_to(p.canvas_pixel(shot, "画板2", 50, 50), e2e.CHARS["我"][5]), "diagram of 我 missing")
    check(p.canvas_pixel(shot, "画板2", 105, 50) == (255, 255, 255), "diagram drawn wider than the picture")

    p.point_into()
    p.key("Escape")
    check(p.wait_exit() == 0, "the program did not end normally on Esc")

    for setting, title in TITLES:
        data.write_settings(dict(e2e.SETTINGS, 标题=setting))
        p = e2e.start(data.exe, scratch=scratch)
        wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
        wait_equal(p.title, title, 3, f"title for the setting {setting!r}")
        p.point_into()
        p.key("Escape")
        check(p.wait_exit() == 0, "the program did not end normally on Esc")


e2e.run(scenario)
