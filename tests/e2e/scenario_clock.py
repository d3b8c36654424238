"""The practice clock: elapsed time once a second, speed as completed items per
minute over the whole run (rounded down), both restarted by a list button."""
import math
import re
import time

import e2e
from e2e import check, wait_equal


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

    # The same list button again: count, time and speed start from zero, and the first
    # tick of the new run comes within a second (the timer keeps its rhythm).
    p.click("按钮7")
    wait_equal(lambda: p.pane(0), "已完成：0", 2, "count after the list button")
    clicked = time.monotonic()
    wait_equal(lambda: p.pane(1), "已执行时间：00:00:01", 1.5, "first tick of the new run")
    check(time.monotonic() - clicked <= 1.3, "the first tick of the new run came late")
    check(p.pane(2) == "速度： 0 个 / 分钟", f"speed after the restart: {p.pane(2)!r}")
    wait_equal(lambda: p.pane(1), "已执行时间：00:00:02", 2, "second tick of the new run")


e2e.run(scenario)
