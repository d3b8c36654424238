# SPDX-License-Identifier: GPL-3.0-or-later
"""An installed tree: `cmake --install` into a fresh prefix (--build), or a tree
already installed, for example by the .deb (--prefix). Checks the layout, the
desktop entry, the icons and the metainfo, then starts the program from its
launcher in bin/ and, when the data was built, checks that it shows the full data."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import e2e
from e2e import check, wait_equal, wait_for

APP_ID = "cn.qinghe_mafang.qinghe"
APPDIR = "lib/qinghe"

# A list button and what line 1 of the category label must say for any of its items.
HEADINGS = [
    ("按钮2", "一级简码"), ("按钮3", "二级简码"), ("按钮4", "三级简码"), ("按钮5", "全码汉字"),
    ("按钮10", "两字词组"), ("按钮11", "三字词组"), ("按钮12", "四字词组"), ("按钮14", "多字词组"),
]
CATEGORIES = {"一级简码", "二级简码", "三级简码", "全码汉字"}
LIST_FILES = ["按码分类/1.txt", "按码分类/2.txt", "按码分类/3.txt", "按码分类/4.txt", "键名字/1.txt",
              "常用字/1.txt", "非常用字/1.txt", "疑难字/1.txt", "两字词/1.txt", "三字词/1.txt",
              "四字词/1.txt", "多字词/vorel.txt"]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def check_layout(prefix):
    launcher = os.path.join(prefix, "bin", "qinghe")
    check(os.path.islink(launcher), "bin/qinghe is not a symbolic link")
    target = os.readlink(launcher)
    check(not os.path.isabs(target), f"bin/qinghe points to an absolute path {target}: the tree cannot move")
    exe = os.path.realpath(launcher)
    check(exe == os.path.realpath(os.path.join(prefix, APPDIR, "qinghe")), f"bin/qinghe leads to {exe}")
    check(os.access(exe, os.X_OK), "the program is not executable")

    desktop = os.path.join(prefix, "share/applications", APP_ID + ".desktop")
    check(os.path.isfile(desktop), "no desktop entry")
    entry = dict(line.split("=", 1) for line in open(desktop, encoding="utf-8").read().splitlines()
                 if "=" in line and not line.startswith("#"))
    check(entry.get("Exec") == "qinghe" and entry.get("Icon") == APP_ID and entry.get("Type") == "Application",
          f"desktop entry {entry}")
    check(png_size(os.path.join(prefix, "share/icons/hicolor/48x48/apps", APP_ID + ".png")) == (48, 48),
          "48-pixel icon")
    check(png_size(os.path.join(prefix, "share/icons/hicolor/64x64/apps", APP_ID + ".png")) == (64, 64),
          "64-pixel icon")
    svg = open(os.path.join(prefix, "share/icons/hicolor/scalable/apps", APP_ID + ".svg"), encoding="utf-8").read()
    check("<svg" in svg, "the scalable icon is no SVG")

    metainfo = os.path.join(prefix, "share/metainfo", APP_ID + ".metainfo.xml")
    check(os.path.isfile(metainfo), "no metainfo")
    tool = shutil.which("appstreamcli")
    if tool:
        result = subprocess.run([tool, "validate", "--no-net", metainfo], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "appstreamcli validate failed:\n" + result.stdout)
    else:
        print("note: appstreamcli is missing; the metainfo was not validated")
    return launcher


def check_program(launcher, appdir, scratch):
    has_data = os.path.isfile(os.path.join(appdir, "data.edb"))
    if not has_data:
        print("note: the data was not built (QINGHE_BUILD_DATA=OFF); the program runs without it")
    p = e2e.start(launcher, scratch=scratch)  # through the link, from another folder
    if not has_data:
        p.wait_message_box()
        return
    for rel in LIST_FILES:
        check(os.path.getsize(os.path.join(appdir, rel)) > 0, f"list {rel} is empty")
    check(len(os.listdir(os.path.join(appdir, "vorel"))) > 1000, "too few diagram pictures")

    wait_for(lambda: p.name("标签1"), 5, "the first item's category")
    check(p.title().startswith("青禾码坊 - "), f"title {p.title()!r}")
    check(not p.dialogs(), "a message box at start-up")
    check(p.name("标签1").split("\n")[0] in CATEGORIES, f"category of the first item: {p.name('标签1')!r}")
    for button, heading in HEADINGS:
        p.click(button)
        wait_for(lambda: p.name("标签1").split("\n")[0] == heading, 5, f"{heading} after {button}")
        check(not p.dialogs(), f"a message box after {button}")
        code = p.name("标签1").split("\n")[1]
        check(code and code.isalpha() and code.islower(), f"code {code!r} for {p.name('标签2')!r}")
        shot = e2e.screenshot()
        px = p.canvas(shot, "画板2")
        check(any(px(x, y) != (255, 255, 255) for x in range(0, 440, 4) for y in range(0, 112, 4)),
              f"no diagram for {p.name('标签2')!r}")
        check(p.framed_keys(shot) == [code[0]], f"key of {code[0]!r} not framed")
        # The code typed in full brings the next item.
        p.click("编辑框1")
        p.type(code)
        wait_equal(lambda: p.pane(0), "已完成：1", 3, f"count after typing {code}")
    p.key("Escape")
    check(p.wait_exit() == 0, "the program did not end normally")


def main():
    parser = argparse.ArgumentParser()
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--build", help="build folder to install from, into a temporary prefix")
    where.add_argument("--prefix", help="prefix of a tree already installed")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="qinghe-install-")
    status = 0
    try:
        prefix = args.prefix
        if args.build:
            prefix = os.path.join(scratch, "prefix with space")
            result = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            check(result.returncode == 0, "cmake --install failed:\n" + result.stdout)
        launcher = check_layout(prefix)
        check_program(launcher, os.path.join(prefix, APPDIR), scratch)
        print(f"PASS install check of {prefix}")
    except e2e.Failure as error:
        print(f"FAIL: {error}")
        status = 1
    finally:
        for program in e2e._live_programs:
            if status:
                print("--- program output ---\n" + program.output())
            program.kill()
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(status)


main()
