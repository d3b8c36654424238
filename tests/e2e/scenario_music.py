# SPDX-License-Identifier: GPL-3.0-or-later
"""Background music through SDL's disk driver: the files of the music folder in
listing order, without end, paused and resumed at the same place by 播放音乐;
音乐管理 opens the folder."""
import os
import time
import urllib.parse

import e2e
from e2e import check, wait_for

A_SECONDS, B_SECONDS = 2.0, 1.0


def scenario(args, scratch):
    data = e2e.DataFolder(scratch, args.exe)
    music = data.path("音乐")
    # b is written first, so the listing order, not the order of creation, must decide.
    e2e.write_tone_mp3(os.path.join(music, "b.mp3"), 1760, B_SECONDS, scratch)
    e2e.write_tone_mp3(os.path.join(music, "a.mp3"), 440, A_SECONDS, scratch)
    os.makedirs(os.path.join(music, "old.mp3"))  # a folder, never played
    with open(os.path.join(music, "notes.txt"), "w") as f:
        f.write("not music")

    p = e2e.start(data.exe, scratch=scratch)
    e2e.wait_equal(lambda: p.name("标签2"), "我", 5, "first item")

    def played():
        return [s for s in e2e.audio_segments(p.audio_file) if s[0] != "-" or s[1] >= 0.3]

    def tones():
        return [k for k, _ in played() if k != "-"]

    wait_for(lambda: os.path.exists(p.audio_file) and tones()[:1] == ["low"], 5, "a.mp3 to start")
    time.sleep(0.7)  # well inside a.mp3
    p.click("选择框1")
    wait_for(lambda: not p.checked("选择框1"), 2, "播放音乐 to clear")
    paused_at = time.monotonic()
    time.sleep(1.2)
    p.click("选择框1")
    wait_for(lambda: p.checked("选择框1"), 2, "播放音乐 to be checked again")
    pause = time.monotonic() - paused_at

    # a (rest), b, then a and b again from the start of the list.
    wait_for(lambda: tones()[:5] == ["low", "low", "high", "low", "high"], 12,
             "a, pause, rest of a, b, a, b")
    runs = played()
    start = next(i for i, r in enumerate(runs) if r[0] != "-")
    (k1, a1), (gap, silent), (k2, a2), (k3, b1), (k4, a3) = runs[start:start + 5]
    check(gap == "-" and silent >= 0.6 and abs(silent - pause) <= 0.5,
          f"pause of {pause:.2f}s heard as {runs[start + 1]}")
    check(abs(a1 + a2 - A_SECONDS) <= 0.3, f"a.mp3 played {a1:.2f}s + {a2:.2f}s around the pause: not resumed in place")
    check(abs(b1 - B_SECONDS) <= 0.2, f"b.mp3 played {b1:.2f}s")
    check(abs(a3 - A_SECONDS) <= 0.2, f"a.mp3 played {a3:.2f}s the second time")

    # The music folder opens in the file browser.
    p.click("按钮1")
    wait_for(lambda: p.opened(), 3, "the music folder to open")
    opened = urllib.parse.unquote(p.opened()[0])
    check(opened in (music, "file://" + music), f"opened {p.opened()[0]!r}, not {music}")


e2e.run(scenario)
