# SPDX-License-Identifier: GPL-3.0-or-later
"""fcitx5 with its Wubi table switched on, as on a learner's desktop: the code box
takes code letters as keys, the lookup window takes 我 from the table, and the
table is checked through fcitx5's own client to be on, so the run cannot pass
with the input method silently off."""
import e2e
import input_methods
from e2e import check, wait_equal


def scenario(args, scratch):
    im = input_methods.Fcitx(scratch)
    try:
        data = e2e.DataFolder(scratch, args.exe)
        p = e2e.start(data.exe, scratch=scratch, env=im.program_env, home=im.home)
        wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
        input_methods.lookup_through(im, p, "before the drill")
        input_methods.drill(im, p)
        # Still composing for the box that takes it.
        input_methods.lookup_through(im, p, "after the drill")
        p.kill()

        # An X client that only has XMODIFIERS: the keys come as they are too.
        env = dict(im.program_env)
        env.pop("QT_IM_MODULE")
        p = e2e.start(data.exe, scratch=scratch, env=env, home=im.home)
        wait_equal(lambda: p.name("标签2"), "我", 5, "first item with XMODIFIERS alone")
        p.point_into()
        p.type("q")
        wait_equal(lambda: p.pane(0), "已完成：1", 3, "count after q with XMODIFIERS alone")
        check(p.text("编辑框1") == "", "code box after q with XMODIFIERS alone")
    except e2e.Failure as error:
        raise e2e.Failure(f"{error}\n--- fcitx5 log ---\n{im.log()}")
    finally:
        im.stop()


e2e.run(scenario)
