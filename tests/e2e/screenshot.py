# SPDX-License-Identifier: GPL-3.0-or-later
"""Takes a screenshot of the main window with the data of a real program folder.
Usage (on an X server, see scripts/screenshot.sh): screenshot.py --exe APP/qinghe --out FILE.png"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import e2e
from e2e import check, wait_for


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="qinghe-shot-")
    status = 0
    try:
        check(os.path.isfile(os.path.join(os.path.dirname(args.exe), "data.edb")),
              f"no data.edb beside {args.exe}: build the data first")
        p = e2e.start(args.exe, scratch=scratch)
        wait_for(lambda: p.name("标签1"), 5, "the first item")
        wait_for(lambda: p.pane(1).endswith("00:00:01"), 3, "the first tick")
        wait_for(lambda: p.framed_keys(e2e.screenshot()), 3, "the key frame")
        x, y, w, h = p.extents(p.main)
        ppm = e2e.screenshot().crop_ppm(x, y, w, h)
        subprocess.run([e2e.convert_tool(), "ppm:-", "-strip", "png:" + args.out], input=ppm, check=True)
        print(f"wrote {args.out}: {p.name('标签2')} ({w}x{h})")
    except e2e.Failure as error:
        print(f"FAIL: {error}")
        status = 1
    finally:
        for program in e2e._live_programs:
            program.kill()
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(status)


main()
