# SPDX-License-Identifier: GPL-3.0-or-later
"""Driver for the end-to-end scenarios.

Each scenario builds a small data folder of its own beside a copy of the
executable, starts the program on the X server that run.sh provides, drives it
with xdotool like a learner and reads the screen back through accessibility and
screenshots. Every wait polls a condition with a deadline; nothing sleeps blindly.
"""
import argparse
import array
import hashlib
import math
import os
import shlex
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile
import time
import wave

import pyatspi

SKIP = 77


class Failure(Exception):
    pass


class ProgramEnded(Failure):
    """The program is gone: no point in waiting any longer."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns a true value; returns that value."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = condition()
        except ProgramEnded:
            raise
        except (Failure, LookupError):
            last = None
        except Exception as error:  # accessibility calls fail while objects come and go
            last = error
        if last and not isinstance(last, Exception):
            return last
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout}s waiting for {what} (last seen: {last!r})")
        time.sleep(interval)


def wait_equal(read, expected, timeout, what):
    seen = []

    def probe():
        value = read()
        seen[:] = [value]
        return value == expected

    try:
        wait_for(probe, timeout, what)
    except Failure:
        raise Failure(f"{what}: expected {expected!r}, last seen {seen[0] if seen else None!r}")


# ----------------------------------------------------------------- test data

# Character: short codes 1-3, full code, picture format, colour, picture size.
# The codes follow the Wubi 86 table; the pictures are solid blocks so that a
# screenshot tells which picture landed in which slot.
CHARS = {
    "我": ("q", "", "trn", "trnt", "png", (200, 40, 160), (100, 100)),
    "的": ("r", "", "rqy", "rqyy", "bmp", (30, 60, 200), (100, 100)),
    "学": ("", "ip", "ipb", "ipbf", "gif", (240, 160, 0), (60, 60)),
    "码": ("", "", "dcg", "dcg", "jpeg", (0, 150, 60), (100, 100)),
    "键": ("", "", "", "qvfp", "pcx", (120, 0, 200), (150, 100)),
    "词": ("", "", "", "yngk", "ico", (0, 170, 190), (96, 96)),
    "工": ("a", "", "aaa", "aaaa", "png", (140, 90, 40), (100, 100)),
    "禾": ("", "", "ttt", "tttt", "bmp", (90, 90, 90), (100, 100)),
    "五": ("", "gg", "ggh", "gghg", "gif", (0, 90, 140), (100, 100)),
    "笔": ("", "tt", "ttf", "ttfn", "jpeg", (220, 100, 120), (100, 100)),
    "共": ("", "aw", "awu", "awu", "pcx", (100, 160, 0), (100, 100)),
    "和": ("t", "", "tkg", "tkg", "ico", (160, 0, 60), (96, 96)),
    "国": ("l", "", "lgy", "lgyi", "png", (0, 0, 120), (100, 100)),
    "中": ("k", "kh", "khk", "khk", "bmp", (200, 200, 0), (100, 100)),
    "华": ("", "", "wxf", "wxfj", "gif", (0, 200, 120), (100, 100)),
    "人": ("w", "", "", "wwww", "jpeg", (120, 60, 0), (100, 100)),
    "民": ("n", "na", "nav", "nav", "pcx", (60, 0, 90), (100, 100)),
    "习": ("", "nu", "nud", "nud", "png", (250, 120, 40), (100, 100)),
}

# Button, list file, content, item shown, label 1 text (category, code).
LISTS = [
    ("按钮2", "按码分类/1.txt", "的", "的", ("一级简码", "r")),
    ("按钮3", "按码分类/2.txt", "学", "学", ("二级简码", "ip")),
    ("按钮4", "按码分类/3.txt", "码", "码", ("三级简码", "dcg")),
    ("按钮5", "按码分类/4.txt", "键", "键", ("全码汉字", "qvfp")),
    ("按钮6", "键名字/1.txt", "工", "工", ("一级简码", "a")),
    ("按钮7", "常用字/1.txt", "我", "我", ("一级简码", "q")),
    ("按钮8", "非常用字/1.txt", "词", "词", ("全码汉字", "yngk")),
    ("按钮9", "疑难字/1.txt", "禾", "禾", ("三级简码", "ttt")),
    ("按钮10", "两字词/1.txt", "五笔", "五笔", ("两字词组", "ggtt")),
    ("按钮11", "三字词/1.txt", "共和国", "共和国", ("三字词组", "atlg")),
    ("按钮12", "四字词/1.txt", "中华人民", "中华人民", ("四字词组", "kwwn")),
    ("按钮14", "多字词/vorel.txt", "中华人民共和国\r\n", "中华人民共和国", ("多字词组", "kwwl")),
]

# Left edges of the diagram slots on 画板2, by the number of slots an item fills.
SLOTS = {
    1: [0],
    2: [0, 220],
    3: [0, 110, 220],
    4: [0, 110, 220, 330],
}


def slot_characters(item):
    """The characters drawn in the slots: the first three and the last one."""
    chars = list(item)
    if len(chars) == 1:
        return [(0, chars[0])]
    if len(chars) == 2:
        return list(zip(SLOTS[2], chars))
    if len(chars) == 3:
        return list(zip(SLOTS[3], chars))
    return list(zip(SLOTS[4], chars[:3] + chars[-1:]))


SETTINGS = {"标题": "学习中心", "电话": "010-62345678", "其他": "欢迎来信", "网址": "http://example.org/learn"}

KEYS = dict(zip("qwertyuiopasdfghjklxcvbnm",
                zip([23, 96, 169, 242, 315, 388, 461, 534, 607, 680, 63, 136, 209, 282, 355, 428, 501, 574, 647,
                     171, 244, 317, 390, 463, 536],
                    [10] * 10 + [83] * 9 + [156] * 6)))


def find_tool(*names):
    for name in names:
        if os.path.isabs(name):
            if os.access(name, os.X_OK):
                return name
        else:
            found = shutil.which(name)
            if found:
                return found
    return None


def convert_tool():
    # Prefer the distribution's ImageMagick over anything else named convert.
    tool = find_tool("/usr/bin/convert-im6.q16", "/usr/bin/convert", "convert")
    if not tool:
        raise Failure("ImageMagick's convert is needed to write the test pictures")
    return tool


def write_picture(path, fmt, colour, size):
    width, height = size
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(colour) * (width * height)
    target = {"png": "png:", "bmp": "bmp3:", "gif": "gif:", "jpeg": "jpeg:", "pcx": "pcx:", "ico": "ico:"}[fmt]
    args = [convert_tool(), "ppm:-"]
    if fmt == "jpeg":
        args += ["-quality", "95"]
    subprocess.run(args + [target + path], input=ppm, check=True)


def write_tone_mp3(path, frequency, seconds, workdir):
    """An MP3 of a pure tone, so the disk audio output tells the files apart."""
    wav_path = os.path.join(workdir, os.path.basename(path) + ".wav")
    rate = 44100
    frames = array.array("h")
    for i in range(int(rate * seconds)):
        v = int(12000 * math.sin(2 * math.pi * frequency * i / rate))
        frames.append(v)
        frames.append(v)
    with wave.open(wav_path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames.tobytes())
    lame = find_tool("lame")
    if not lame:
        raise Failure("lame is needed to write the test music")
    subprocess.run([lame, "--quiet", "-b", "128", wav_path, path], check=True)
    os.remove(wav_path)


class DataFolder:
    """A program folder: a copy of the executable with its data beside it."""

    def __init__(self, root, exe, chars=CHARS, lists=LISTS, settings=SETTINGS, with_db=True, pictures=True):
        self.root = root
        self.dir = os.path.join(root, "app")
        os.makedirs(self.dir)
        self.exe = os.path.join(self.dir, "qinghe")
        shutil.copy2(exe, self.exe)
        self.chars = dict(chars)
        if with_db:
            self.write_db()
        for _, rel, content, _, _ in lists:
            self.write_list(rel, content.encode("gbk"))
        if pictures:
            os.makedirs(os.path.join(self.dir, "vorel"), exist_ok=True)
            for ch, (_, _, _, _, fmt, colour, size) in self.chars.items():
                write_picture(self.picture_path(ch), fmt, colour, size)
        if settings is not None:
            self.write_settings(settings)
        os.makedirs(os.path.join(self.dir, "音乐"), exist_ok=True)

    def path(self, rel):
        return os.path.join(self.dir, rel)

    def picture_path(self, ch):
        return os.path.join(self.dir, "vorel", ch + ".wgph")

    def write_db(self, records=None):
        if records is None:
            records = [(ch, *codes[:4]) for ch, codes in self.chars.items()]
        db = sqlite3.connect(self.path("data.edb"))
        db.execute("CREATE TABLE CharCodeTable (Character TEXT, ShortCode1 TEXT, ShortCode2 TEXT,"
                   " ShortCode3 TEXT, FullCode TEXT)")
        db.executemany("INSERT INTO CharCodeTable VALUES (?, ?, ?, ?, ?)", records)
        db.commit()
        db.close()

    def write_list(self, rel, data):
        full = self.path(rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)

    def write_settings(self, settings):
        lines = ["[设置]"] + [f"{k}={v}" for k, v in settings.items()]
        self.write_list("其他/设置.ini", ("\r\n".join(lines) + "\r\n").encode("gbk"))


# ----------------------------------------------------------------- screenshots

class Screenshot:
    def __init__(self, data):
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def pixel(self, x, y):
        check(0 <= x < self.width and 0 <= y < self.height, f"pixel ({x}, {y}) is off the screen")
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def crop_ppm(self, x, y, w, h):
        rows = [self.pixels[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)] for r in range(h)]
        return b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows)


def screenshot():
    tool = find_tool("/usr/bin/import-im6.q16", "/usr/bin/import", "import")
    if not tool:
        raise Failure("ImageMagick's import is needed for screenshots")
    out = subprocess.run([tool, "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                         stdout=subprocess.PIPE, check=True).stdout
    return Screenshot(out)


def close_to(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def is_red(colour):
    r, g, b = colour
    return r >= 200 and g <= 60 and b <= 60


# ----------------------------------------------------------------- the program

def _role(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return ""


class Program:
    """One run of the program, driven through xdotool and read through AT-SPI."""

    def __init__(self, exe, cwd=None, env=None, home=None, scratch=None):
        self.scratch = scratch or tempfile.mkdtemp(prefix="qinghe-e2e-")
        self.opened_log = os.path.join(self.scratch, "opened.txt")
        self.audio_file = os.path.join(self.scratch, "audio.raw")
        self.home = home or os.path.join(self.scratch, "home")
        os.makedirs(self.home, exist_ok=True)
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        fake_bin = os.path.join(self.scratch, "bin")
        os.makedirs(fake_bin, exist_ok=True)
        # The desktop opener is replaced: it only records what it was asked to open.
        opener = os.path.join(fake_bin, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + shlex.quote(self.opened_log) + "\n")
        os.chmod(opener, 0o755)

        full_env = dict(os.environ)
        for var in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "BROWSER",
                    "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                    "GNOME_DESKTOP_SESSION_ID", "SESSION_MANAGER"):
            full_env.pop(var, None)
        full_env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "PATH": fake_bin + os.pathsep + full_env.get("PATH", "/usr/bin:/bin"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "SDL_AUDIODRIVER": "disk",
            "SDL_DISKAUDIOFILE": self.audio_file,
            "LANG": "C.UTF-8",
        })
        if env:
            full_env.update(env)
        self.exe = exe
        self.log_path = os.path.join(self.scratch, "program.log")
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([exe], cwd=cwd or self.scratch, env=full_env, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        _live_programs.append(self)  # killed at the end of the scenario, whatever happens
        self._main_controls = {}
        self.app = wait_for(self._find_app, 20, "the program on the accessibility bus")
        self.main = wait_for(lambda: self.window_where(lambda w: w.getRoleName() != "dialog"
                                                           and self.find("按钮7", w) is not None),
                             20, "the main window")

    # ---- finding things

    def _find_app(self):
        if self.proc.poll() is not None:
            raise ProgramEnded(f"the program ended early with status {self.proc.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == self.proc.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        self.app.clear_cache()
        return [w for w in self.app if w is not None]

    def window_where(self, predicate):
        for w in self.windows():
            try:
                if predicate(w):
                    return w
            except Exception:
                continue
        return None

    def find(self, description, root=None):
        """The control whose accessible description is its layout name."""
        if root is None:
            # The main window's controls live as long as the program: look each up once.
            if description not in self._main_controls:
                found = self._find(description, self.main)
                if found is None:
                    return None
                self._main_controls[description] = found
            return self._main_controls[description]
        return self._find(description, root)

    def _find(self, description, root):

        def walk(acc, depth):
            for child in acc:
                if child is None:
                    continue
                if child.description == description:
                    return child
                if depth < 4:
                    found = walk(child, depth + 1)
                    if found is not None:
                        return found
            return None

        return walk(root, 0)

    def control(self, description, root=None):
        found = self.find(description, root)
        check(found is not None, f"no control {description}")
        return found

    def name(self, description, root=None):
        return self.control(description, root).name

    def text(self, description, root=None):
        acc = self.control(description, root)
        t = acc.queryText()
        return t.getText(0, -1)

    def pane(self, n):
        return self.name(f"状态条1 pane {n}")

    def showing(self, description, root=None):
        return self.control(description, root).getState().contains(pyatspi.STATE_SHOWING)

    def checked(self, description):
        return self.control(description).getState().contains(pyatspi.STATE_CHECKED)

    def extents(self, acc):
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def title(self):
        return self.main.name

    def dialogs(self):
        """Top-level windows other than the main window (message boxes, the lookup window)."""
        out = []
        for w in self.windows():
            try:
                if not w.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                if self.find("按钮7", w) is None:
                    out.append(w)
            except Exception:
                continue
        return out

    def dialog_texts(self, dialog):
        texts = []

        def walk(acc):
            for child in acc:
                if child is None:
                    continue
                if _role(child) == "label" and child.name:
                    texts.append(child.name)
                walk(child)

        walk(dialog)
        return texts

    def wait_message_box(self, timeout=10):
        def box():
            for d in self.dialogs():
                if self.find("编辑框1", d) is None:  # the lookup window has one, a message box none
                    return d
            return None

        return wait_for(box, timeout, "a message box")

    def wait_no_dialog(self, timeout=10):
        wait_for(lambda: not self.dialogs(), timeout, "all dialogs to close")

    # ---- acting

    def click_at(self, x, y, double=False):
        args = ["mousemove", str(x), str(y), "click"]
        if double:
            args += ["--repeat", "2", "--delay", "80"]
        xdotool(*args, "1")

    def click(self, description, root=None):
        x, y, w, h = self.extents(self.control(description, root))
        self.click_at(x + w // 2, y + h // 2)

    def point_into(self, root=None):
        """Puts the pointer over a window, where the keys then go."""
        x, y, w, h = self.extents(root if root is not None else self.main)
        xdotool("mousemove", str(x + w // 2), str(y + 5))

    def type(self, text):
        xdotool("type", "--delay", "60", text)

    def key(self, *names):
        xdotool("key", "--delay", "60", *names)

    # ---- reading pixels

    def canvas(self, shot, description, root=None):
        """Reads pixels of a canvas in its own coordinates."""
        cx, cy, _, _ = self.extents(self.control(description, root))
        return lambda x, y: shot.pixel(cx + x, cy + y)

    def canvas_pixel(self, shot, description, x, y, root=None):
        return self.canvas(shot, description, root)(x, y)

    def framed_keys(self, shot):
        """Letters whose frame lies on the keyboard chart: all four sides red."""
        px = self.canvas(shot, "画板1")
        framed = []
        for letter, (x, y) in KEYS.items():
            sides = [(x + 32, y), (x, y + 32), (x + 32, y + 63), (x + 63, y + 32)]
            if all(is_red(px(sx, sy)) for sx, sy in sides):
                framed.append(letter)
        return framed

    def wait_framed(self, letter, timeout=5):
        """Waits until exactly the key of letter is framed."""
        seen = []

        def probe():
            keys = self.framed_keys(screenshot())
            seen[:] = [keys]
            return keys == [letter]

        try:
            wait_for(probe, timeout, f"the frame on key {letter}", interval=0.1)
        except Failure:
            raise Failure(f"expected only key {letter!r} framed, saw {seen[0] if seen else None}")

    def slot_colours_ok(self, item, canvas="画板2", root=None):
        px = self.canvas(screenshot(), canvas, root)
        for x, ch in slot_characters(item):
            colour = px(x + 10, 10)
            if not close_to(colour, CHARS[ch][5]):
                return False
        return True

    # ---- opened addresses and the end

    def opened(self):
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]

    def output(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        self.log.close()


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def label_text(category, code):
    return category + "\n" + code


# ----------------------------------------------------------------- audio

def audio_segments(path, window_ms=20, skip_silence_ms=120):
    """Cuts the disk driver's output (44.1 kHz, 16-bit, stereo) into runs of
    silence ('-') and tones ('low' / 'high' by zero crossings), in seconds."""
    with open(path, "rb") as f:
        data = f.read()
    samples = array.array("h")
    samples.frombytes(data[:len(data) - len(data) % 4])
    if sys.byteorder != "little":
        samples.byteswap()
    left = samples[0::2]
    per = int(44100 * window_ms / 1000)
    kinds = []
    for start in range(0, len(left) - per + 1, per):
        w = left[start:start + per]
        peak = max(max(w), -min(w))
        if peak < 800:
            kinds.append("-")
            continue
        crossings = sum(1 for a, b in zip(w, w[1:]) if (a < 0) != (b < 0))
        rate = crossings * 1000 / window_ms / 2  # crossings per second / 2 = frequency
        kinds.append("low" if rate < 1000 else "high")
    runs = []
    for k in kinds:
        if runs and runs[-1][0] == k:
            runs[-1][1] += 1
        else:
            runs.append([k, 1])
    # Short gaps between files (encoder padding) are no pause.
    merged = []
    for k, n in runs:
        if k == "-" and n * window_ms < skip_silence_ms and merged:
            merged[-1][1] += n
            continue
        if merged and merged[-1][0] == k:
            merged[-1][1] += n
        else:
            merged.append([k, n])
    return [(k, n * window_ms / 1000) for k, n in merged]


# ----------------------------------------------------------------- file trees

def tree_listing(root):
    """Every entry below root with its kind, size, mode, mtime and content hash."""
    listing = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            st = os.lstat(full)
            entry = (stat.S_IFMT(st.st_mode), st.st_size, st.st_mode, st.st_mtime_ns)
            if stat.S_ISREG(st.st_mode):
                with open(full, "rb") as f:
                    entry += (hashlib.sha256(f.read()).hexdigest(),)
            listing[os.path.relpath(full, root)] = entry
    st = os.lstat(root)
    listing["."] = (stat.S_IFMT(st.st_mode), st.st_mode, st.st_mtime_ns)
    return listing


def diff_listings(before, after):
    changes = []
    for k in sorted(set(before) | set(after)):
        if k not in before:
            changes.append(f"created {k}")
        elif k not in after:
            changes.append(f"removed {k}")
        elif before[k] != after[k]:
            changes.append(f"changed {k}")
    return changes


# ----------------------------------------------------------------- running a scenario

def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True, help="the built program")
    parser.add_argument("--web-host", default="www.qinghe-mafang.cn")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("extra", nargs="*")
    return parser.parse_args()


def run(scenario):
    """Runs scenario(args, scratch) and turns the outcome into an exit status."""
    args = arguments()
    if not os.path.exists(args.exe):
        print(f"SKIP: no program at {args.exe}")
        sys.exit(SKIP)
    scratch = tempfile.mkdtemp(prefix="qinghe-e2e-")
    started = time.monotonic()
    status = 0
    try:
        scenario(args, scratch)
        print(f"PASS {os.path.basename(sys.argv[0])} ({time.monotonic() - started:.1f}s)")
    except Failure as error:
        print(f"FAIL: {error}")
        status = 1
    finally:
        for proc in _live_programs:
            if status:
                print("--- program output ---\n" + proc.output())
            proc.kill()
        if args.keep or status:
            print(f"scratch folder kept: {scratch}")
        else:
            make_writable(scratch)
            shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(status)


_live_programs = []


def start(exe, **kwargs):
    return Program(exe, **kwargs)


def make_writable(root):
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            if not os.path.islink(full):
                os.chmod(full, os.lstat(full).st_mode | stat.S_IWUSR)
    os.chmod(root, os.lstat(root).st_mode | stat.S_IWUSR)
