# SPDX-License-Identifier: GPL-3.0-or-later
"""The practice clock: elapsed time once a second, speed as completed items per
minute over the whole run (rounded down), both restarted by a list button."""
import math
import re
import time

import e2e
from e2e import check, wait_equal, wait_for


def seconds_shown(text):
    m = re.fullmatch(r"已执行时间：(\d\d):(\d\d):(\d\d)", text)
    check(m is not None, f"elapsed-time pane reads {text!r}")
    h, mi, s = map(int, m.groups())
    return h * 3600 + mi * 60 + s


def expected_speed(done, seconds):
    v = done / seconds * 60
    whole = math.floor(v)
    return whole + 1 if v - whole > 0.999999999999 else whole


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    p = e2e.start(data.exe, scratch=scratch)
    wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
    started = time.monotonic()

    wait_equal(lambda: p.pane(1), "已执行时间：00:00:01", 3, "elapsed time after the first tick")
    check(p.pane(2) == "速度： 0 个 / 分钟", f"speed with nothing done: {p.pane(2)!r}")
    p.point_into()
    p.type("q")
    wait_equal(lambda: p.pane(0), "已完成：1", 3, "count after one code")

    # One item done: at every tick the speed is 60 / seconds, rounded down
    # (8.57 at seven seconds shows 8, 7.5 at eight shows 7).
    seen = set()
    deadline = time.monotonic() + 10
    while max(seen, default=0) < 8:
        check(time.monotonic() < deadline, f"the clock stalled; ticks seen: {sorted(seen)}")
        first = p.pane(1)
        speed = p.pane(2)
        if p.pane(1) != first:
            continue  # a tick came between the two reads
        secs = seconds_shown(first)
        if secs in seen or secs < 2:
            time.sleep(0.05)
            continue
        seen.add(secs)
        want = f"速度： {expected_speed(1, secs)} 个 / 分钟"
        check(speed == want, f"after {secs}s with one item done: {speed!r}, expected {want!r}")
    check(seen >= set(range(3, 9)), f"ticks missed: saw {sorted(seen)}")
    wall = time.monotonic() - started
    check(7.0 <= wall <= 9.5, f"eight ticks took {wall:.1f}s")

    # The same list button again, half-way between two ticks: count, time and speed start
    # from zero, and the first tick of the new run keeps the timer's old rhythm, so it
    # comes about half a second later, not a whole second.
    ticked = p.pane(1)
    wait_for(lambda: p.pane(1) != ticked, 2, "a tick")
    time.sleep(0.4)
    clicked = time.monotonic()
    p.click("按钮7")
    wait_equal(lambda: p.pane(1), "已执行时间：00:00:01", 1.5, "first tick of the new run")
    first_tick = time.monotonic() - clicked
    check(p.pane(0) == "已完成：0", f"count after the list button: {p.pane(0)!r}")
    check(first_tick <= 0.85, f"the first tick came {first_tick:.2f}s after the click: the timer was restarted")
    check(p.pane(2) == "速度： 0 个 / 分钟", f"speed after the restart: {p.pane(2)!r}")
    wait_equal(lambda: p.pane(1), "已执行时间：00:00:02", 2, "second tick of the new run")


e2e.run(scenario)
