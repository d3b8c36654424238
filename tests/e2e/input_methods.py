# SPDX-License-Identifier: GPL-3.0-or-later
"""Desktop input methods for the scenarios: fcitx5 and IBus, each with its Wubi 86
table, started in the scenario's own D-Bus session with a private home, and asked
through their own clients whether the table is really composing."""
import os
import shutil
import signal
import subprocess
import time

import e2e
from e2e import Failure, check, wait_equal, wait_for

SKIP = 77


def _need(*tools):
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        print(f"SKIP: {' '.join(missing)} missing (scripts/setup.sh test installs them)")
        raise SystemExit(SKIP)


def _on_bus(name):
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return out.returncode == 0 and "boolean true" in out.stdout


class _Daemon:
    def __init__(self, scratch, name):
        self.home = os.path.join(scratch, name + "-home")
        os.makedirs(self.home, exist_ok=True)
        self.log_path = os.path.join(scratch, name + ".log")
        self.env = dict(os.environ, HOME=self.home)
        for var in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            self.env.pop(var, None)
        self.procs = []

    def spawn(self, *args):
        log = open(self.log_path, "ab")
        proc = subprocess.Popen(list(args), env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        self.procs.append(proc)
        return proc

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=10)

    def log(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")[-4000:]
        except OSError:
            return ""

    def activate(self):
        """Switches the table on for the focused box (a box must have the focus)
        through the method's own client, and waits until the client says it is on."""
        what, timeout, pause = self.activation

        def on():
            if not self.active():
                self.run(*self.on_command)
                time.sleep(pause)
            return self.active()

        try:
            wait_for(on, timeout, what, interval=pause + 0.1)
        except Failure:
            raise Failure(f"{self.state_text()}\n{self.log()}")

    def stop(self):
        for proc in self.procs:
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()


class Fcitx(_Daemon):
    """fcitx5 with the wbx table as its second method; one input state shared by
    all windows, as a learner switches it on once for the whole desktop."""

    program_env = {"QT_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx"}
    engine_name = "wbx"

    def __init__(self, scratch):
        _need("fcitx5", "fcitx5-remote", "dbus-send")
        check(os.path.exists("/usr/share/libime/wbx.main.dict"), "fcitx5's Wubi table is not installed")
        super().__init__(scratch, "fcitx5")
        conf = os.path.join(self.home, ".config", "fcitx5")
        os.makedirs(conf, exist_ok=True)
        with open(os.path.join(conf, "profile"), "w") as f:
            f.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=wbx\n\n"
                    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                    "[Groups/0/Items/1]\nName=wbx\nLayout=\n\n"
                    "[GroupOrder]\n0=Default\n")
        with open(os.path.join(conf, "config"), "w") as f:
            f.write("[Behavior]\nShareInputState=All\n")
        # Started here, not by bus activation: that would give it the real home.
        self.spawn("fcitx5", "--disable=wayland,waylandim,notificationitem,kimpanel")
        wait_for(lambda: _on_bus("org.fcitx.Fcitx5"), 20, "fcitx5 on the session bus")

    def state(self):
        out = self.run("fcitx5-remote").stdout.strip()
        return int(out) if out.isdigit() else -1

    def engine(self):
        return self.run("fcitx5-remote", "-n").stdout.strip()

    def active(self):
        return self.state() == 2 and self.engine() == self.engine_name

    activation = ("fcitx5's Wubi table to become active", 10, 0.1)

    def state_text(self):
        return f"fcitx5 not active (state {self.state()}, method {self.engine()!r})"

    def deactivate(self):
        self.run("fcitx5-remote", "-c")

    on_command = ("fcitx5-remote", "-o")


class IBus(_Daemon):
    """ibus-daemon with the Wubi 86 table of ibus-table as its engine and its
    config in memory. The program must run with the same home: Qt's client
    finds the daemon through the address file there, as on a desktop."""

    engine_name = "table:wubi-jidian86"

    def __init__(self, scratch):
        _need("ibus-daemon", "ibus", "dbus-send")
        check(os.path.exists("/usr/share/ibus-table/tables/wubi-jidian86.db"), "ibus-table-wubi is not installed")
        super().__init__(scratch, "ibus")
        self.spawn("ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--cache=none",
                   "--config=/usr/libexec/ibus-memconf", "--verbose")
        address = wait_for(lambda: self._address(), 20,
                           "ibus-daemon to publish its address")
        check(address.startswith("unix:"), f"ibus address {address!r}")
        self.env["IBUS_ADDRESS"] = address
        self.program_env = {"QT_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus"}
        self.on_command = ("ibus", "engine", self.engine_name)

    def _address(self):
        out = self.run("ibus", "address").stdout.strip()
        return out if out.startswith("unix:") else None

    def engine(self):
        return self.run("ibus", "engine").stdout.strip()

    def active(self):
        return self.engine() == self.engine_name

    activation = ("IBus's Wubi table to become the engine", 15, 0.2)

    def state_text(self):
        return f"IBus engine is {self.engine()!r}, not {self.engine_name}"

    def deactivate(self):
        self.run("ibus", "engine", "xkb:us::eng")


LOOKUP_CODES = ("标签2", "标签3", "标签5", "标签7")


def open_lookup(p):
    p.click("按钮13")
    w = wait_for(lambda: [d for d in p.dialogs() if d.name == "反查码程序"], 5, "the lookup window")[0]
    wait_for(lambda: p.control("编辑框1", w).getState().contains(e2e_pyatspi().STATE_FOCUSED), 3,
             "the focus in the lookup box")
    return w


def e2e_pyatspi():
    import e2e
    return e2e.pyatspi


def lookup_through(im, p, what):
    """Types 我 by its Wubi code into the lookup window with the table on; the
    box must get the character, not the letters, and the labels its codes."""
    w = open_lookup(p)
    im.activate()
    p.type("trnt")  # the table commits the only candidate of a full code by itself
    box = lambda: p.text("编辑框1", w)
    try:
        wait_equal(box, "我", 3, f"我 through {im.engine_name} in the lookup box ({what})")
    except Failure:
        if box() != "":
            raise
        p.key("space")  # a table that waits for the choice
        wait_equal(box, "我", 3, f"我 through {im.engine_name} in the lookup box ({what})")
    p.key("Return")
    wait_equal(lambda: [p.name(n, w) for n in LOOKUP_CODES], ["q", "", "trn", "trnt"], 3,
               f"codes of 我 in the lookup window ({what})")
    check(im.active(), f"{im.engine_name} switched itself off in the lookup window")
    p.key("Escape")
    p.wait_no_dialog()


def drill(im, p):
    """A complete code typed into the code box while the table is on: every letter
    arrives as itself, moves the frame, and the last one brings the next item."""
    from e2e import wait_equal
    box = lambda: p.text("编辑框1")
    p.point_into()  # no window manager here to activate the main window again
    p.click("按钮5")  # 键, qvfp; the focus stays in the code box
    wait_equal(lambda: p.name("标签2"), "键", 3, "item 键")
    p.wait_framed("q")
    typed = ""
    for letter, next_key in zip("qvf", "vfp"):
        p.type(letter)
        typed += letter
        wait_equal(box, typed, 3, f"code box after {typed!r} with {im.engine_name} on")
        p.wait_framed(next_key)
    p.type("p")
    wait_equal(lambda: p.pane(0), "已完成：1", 3, f"count after qvfp with {im.engine_name} on")
    wait_equal(box, "", 3, "code box after the complete code")
    p.wait_framed("q")
    # A wrong letter is refused as without an input method: nothing is composed.
    p.type("x")
    p.type("q")
    wait_equal(box, "q", 3, "code box after a wrong and a right letter")

    # Switched off and on again while the program runs: nothing changes for the box.
    im.deactivate()
    p.type("v")
    wait_equal(box, "qv", 3, "code box with the input method switched off")
    im.run(*im.on_command)
    p.type("fp")
    wait_equal(lambda: p.pane(0), "已完成：2", 3, "count after switching the input method on again")
    wait_equal(box, "", 3, "code box after the second complete code")
    check(p.name("标签2") == "键", "next item after the second code")


def desk_scenario(im_class, label):
    """The whole desk run with one input method: the lookup window composes with
    it, the code box takes plain keys, then a client that has only XMODIFIERS
    takes plain keys too. `label` names the method in a failure's log."""

    def scenario(args, scratch):
        im = im_class(scratch)
        try:
            data = e2e.DataFolder(scratch, args.exe)
            p = e2e.start(data.exe, scratch=scratch, env=im.program_env, home=im.home)
            wait_equal(lambda: p.name("标签2"), "我", 5, "first item")
            lookup_through(im, p, "before the drill")
            drill(im, p)
            # Still composing for the box that takes it.
            lookup_through(im, p, "after the drill")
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
        except Failure as error:
            raise Failure(f"{error}\n--- {label} log ---\n{im.log()}")
        finally:
            im.stop()

    return scenario
