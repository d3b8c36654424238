# SPDX-License-Identifier: GPL-3.0-or-later
"""Every list button once: its item, the category or word code, the diagrams in
their slots, the first key framed, and the code typed to completion."""
import e2e
from e2e import check, wait_equal


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")

    for button, _, _, item, (category, code) in e2e.LISTS:
        caption = p.name(button)
        p.click(button)
        wait_equal(lambda: p.name("标签2"), item, 3, f"item of {caption}")
        wait_equal(lambda: p.name("标签1"), category + "\n" + code, 3, f"category text of {caption}")
        check(p.pane(0) == "已完成：0", f"{caption}: pane 0 {p.pane(0)!r}")
        p.wait_framed(code[0])
        shot = e2e.screenshot()
        filled = set()
        for x, ch in e2e.slot_characters(item):
            colour = p.canvas_pixel(shot, "画板2", x + 10, 50)
            check(e2e.close_to(colour, e2e.CHARS[ch][5]),
                  f"{caption}: slot at x={x} shows {colour}, not the picture of {ch}")
            filled.add(x)
        for x in (0, 110, 220, 330):
            if x not in filled:
                check(p.canvas_pixel(shot, "画板2", x + 50, 50) == (255, 255, 255),
                      f"{caption}: slot at x={x} should be blank")
        p.type(code)
        wait_equal(lambda: p.pane(0), "已完成：1", 3, f"count after typing {code} for {caption}")
        check(p.text("编辑框1") == "", f"{caption}: box not emptied")


e2e.run(scenario)
