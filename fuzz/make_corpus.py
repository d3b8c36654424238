#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora under fuzz/corpus/<target>/ (run once by hand; the
files are committed). Pictures come from ImageMagick's `convert`; databases
from Python's sqlite3 module. Found crashes are kept beside these as
crash-<hash> files and are never rewritten here."""
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def g(text):
    return text.encode("gbk")


# FuzzedDataProvider ends a string at a backslash followed by any other byte
# (a doubled backslash is one literal backslash).
S = b"\\#"


def put(target, name, data):
    d = os.path.join(ROOT, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def lists_and_drill():
    seeds = {
        "chars": g("的一是了我不人在他有"),
        "words2": g("中国人民工作学习"),
        "words3": g("计算机办公室"),
        "words4": g("全心全意实事求是"),
        "lines": g("中华人民共和国\r\n社会主义\r\n\r\n现代化建设") + b"\r\n",
        "nul": g("中国") + b"\x00" + g("人民"),
        "eof": g("工作") + b"\x1a" + g("学习"),
        "lf_only": g("中\n国\n人\n"),
        "backslash": b"\x81\x5c\x81\x2f" + g("木") + b"..",
        "odd": g("中国") + b"a",
    }
    for name, text in seeds.items():
        # fuzz_lists: the file first, the mode picked from the last byte.
        put("fuzz_lists", name, text + b"\\\x00" + bytes([len(name) % 8]))
    # fuzz_drill: records, settings, button and list file, then draws and keys.
    rec = S.join([g("中"), b"k", b"kh", b"khk", b"khkk"]) + S
    rec2 = S.join([g("国"), b"", b"l", b"", b"lgyi"]) + S
    put("fuzz_drill", "common", rec + rec2 + g("学习中心") + S + b"www.x.cn" + S + g("中国中国") + S +
        bytes(range(0, 40)) + bytes([3, 5, 2]))
    put("fuzz_drill", "words", rec + rec2 + S + S + g("中国") + b"\r\n" + g("国中") + b"\r\n" + S + b"khkklgyi" +
        bytes([0, 1, 2, 9, 11, 7]))


def gbk_and_ini():
    # From the front: separator, replacement, text; from the end: the two numbers.
    put("fuzz_gbk", "mixed", g("中") + S + g("国") + S + g("中文 abc　全角中国") + b"\xa1\xa1 " + bytes([3, 7]))
    put("fuzz_gbk", "trail5c", b"\\\\" + S + b"/" + S + b"\x81\x5c\x5c\x81\x2f\x80\xff\xfe\x7f\x81" + bytes([1, 2]))
    put("fuzz_gbk", "utf8", "云栈".encode("utf-8") + S + "学".encode("utf-8") + S + "青禾码坊 - 云栈".encode("utf-8"))
    put("fuzz_ini", "settings", g("设置") + S + g("标题") + S + b"v" + S +
        g("[设置]\r\n标题=学习中心\r\n电话=123\r\n其他=a=b\r\n网址=www.x.cn\r\n"))
    put("fuzz_ini", "utf8", "设置".encode() + S + "标题".encode() + S + b"x" + S +
        "[设置]\n标题=学习中心\n; note\n#x\n".encode("utf-8"))
    put("fuzz_ini", "long", b"s" + S + b"k" + S + S + b"[s]\nk=" + b"x" * 10238 + g("中"))


def pcx(bits, planes, width, height, data, encoding=1, version=5, palette=b""):
    bpl = (width * bits + 7) // 8
    bpl += bpl % 2
    h = bytearray(128)
    h[0], h[1], h[2], h[3] = 0x0A, version, encoding, bits
    struct.pack_into("<HHHH", h, 4, 0, 0, width - 1, height - 1)
    h[16:16 + len(palette)] = palette[:48]
    h[65] = planes
    struct.pack_into("<HH", h, 66, bpl, 1)
    out = bytes(h) + data
    if bits == 8 and planes == 1:
        out += b"\x0c" + bytes(range(256)) * 3
    return out


def pictures_and_pcx():
    ega = bytes(range(48))
    put("fuzz_pcx", "mono_rle", pcx(1, 1, 16, 2, b"\xc2\xff\xc2\x00"))
    put("fuzz_pcx", "ega_planar", pcx(1, 4, 8, 1, b"\x0f\xf0\x55\xaa", encoding=0, palette=ega))
    put("fuzz_pcx", "nibbles", pcx(4, 1, 4, 2, b"\x01\x23\x45\x67", encoding=0, palette=ega))
    put("fuzz_pcx", "two_bit", pcx(2, 1, 4, 1, b"\x1b\x00", encoding=0))
    put("fuzz_pcx", "vga", pcx(8, 1, 3, 2, b"\x01\x02\x03\x00\xc4\x07"))
    put("fuzz_pcx", "rgb", pcx(8, 3, 2, 1, b"\xff\x00\x00\xff\x10\x20"))
    put("fuzz_pcx", "rgba", pcx(8, 4, 2, 1, b"\xc8\x7f"))
    put("fuzz_pcx", "v3_nopalette", pcx(4, 1, 2, 1, b"\x12", version=3, encoding=0))
    for name in os.listdir(os.path.join(ROOT, "fuzz_pcx")):
        if not name.startswith("crash-"):
            with open(os.path.join(ROOT, "fuzz_pcx", name), "rb") as f:
                put("fuzz_pictures", "pcx_" + name, f.read())
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.png")
        subprocess.run(["convert", "-size", "6x5", "gradient:red-blue", src], check=True)
        for ext, opts in [("png", []), ("jpg", ["-quality", "50"]), ("gif", []), ("bmp", ["-type", "palette"]),
                          ("ico", []), ("bmp3", [])]:
            out = os.path.join(tmp, "out." + ext)
            target = ("BMP3:" + out) if ext == "bmp3" else out
            subprocess.run(["convert", src] + opts + [target], check=True)
            with open(out, "rb") as f:
                data = f.read()
            put("fuzz_pictures", ext, data)
            put("fuzz_pictures", ext + "_cut", data[: len(data) * 2 // 3])
        # A cursor is an icon with type 2 and a hotspot in place of planes and bits.
        with open(os.path.join(ROOT, "fuzz_pictures", "ico"), "rb") as f:
            ico = bytearray(f.read())
        ico[2] = 2
        put("fuzz_pictures", "cur", bytes(ico))
        # A PNG that announces 30000 x 30000 pixels.
        with open(os.path.join(ROOT, "fuzz_pictures", "png"), "rb") as f:
            png = bytearray(f.read())
        struct.pack_into(">II", png, 16, 30000, 30000)
        put("fuzz_pictures", "png_huge_header", bytes(png))


def picture_bombs():
    """Pictures whose structure, not their size, would cost a decoder its time."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "p.jpg")
        subprocess.run(["convert", "-size", "16x16", "gradient:red-blue", "-interlace", "JPEG", src], check=True)
        with open(src, "rb") as f:
            jpg = f.read()
    last = jpg.rindex(b"\xff\xda")
    scan = jpg[last:-2]
    put("fuzz_pictures", "jpeg_scan_bomb", jpg[:-2] + scan * 20 + b"\xff\xd9")
    frame = (b"\x21\xf9\x04\x00\x00\x00\x00\x00" + b"\x2c" + struct.pack("<HHHH", 0, 0, 1, 1) +
             b"\x00\x02\x02\x44\x01\x00")
    put("fuzz_pictures", "gif_frame_bomb",
        b"GIF89a" + struct.pack("<HH", 4096, 4096) + b"\x80\x00\x00" + bytes(6) + frame * 1001 + b";")
    with open(os.path.join(ROOT, "fuzz_pictures", "png"), "rb") as f:
        png = f.read()
    empty = struct.pack(">I", 0) + b"prVt" + struct.pack(">I", zlib.crc32(b"prVt"))
    put("fuzz_pictures", "png_chunk_bomb", png[:33] + empty * 200 + png[33:])


def databases():
    schema = ("CREATE TABLE CharCodeTable(Character TEXT, ShortCode1 TEXT, ShortCode2 TEXT,"
              " ShortCode3 TEXT, FullCode TEXT);")
    rows = ("INSERT INTO CharCodeTable VALUES('中','k','kh','khk','khkk');"
            "INSERT INTO CharCodeTable VALUES('国','','l','','lgyi');"
            "INSERT INTO CharCodeTable VALUES('中','dup','','','dup');")
    variants = {
        "plain": schema + rows,
        "indexed": schema + rows + "CREATE INDEX byChar ON CharCodeTable(Character);",
        "nocase": schema.replace("Character TEXT", "Character TEXT COLLATE NOCASE") + rows,
        "wal": "PRAGMA journal_mode=WAL;" + schema + rows,
        "blob_and_int": schema + "INSERT INTO CharCodeTable VALUES(X'E4B8AD',1,2.5,NULL,'x');",
        "other_program": "CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url TEXT, title TEXT);"
                         "INSERT INTO moz_places VALUES(1,'http://a','A');",
        "view": "CREATE TABLE T(a,b,c,d,e); CREATE VIEW CharCodeTable AS SELECT * FROM T;",
        "rowid_column": "CREATE TABLE CharCodeTable(rowid TEXT, a TEXT, b TEXT, c TEXT, d TEXT);"
                        "INSERT INTO CharCodeTable VALUES('中','k','','','khkk');",
    }
    key = "中".encode("gbk")
    with tempfile.TemporaryDirectory() as tmp:
        for name, sql in variants.items():
            path = os.path.join(tmp, name + ".edb")
            db = sqlite3.connect(path)
            db.execute("PRAGMA page_size=512")
            db.executescript(sql)
            db.commit()
            if name == "wal":
                db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
            db.close()
            for side in ("-wal", "-shm"):
                if os.path.exists(path + side):
                    os.remove(path + side)
            with open(path, "rb") as f:
                data = f.read()
            # From the end: the key's two bytes, then the flag byte.
            put("fuzz_table_store", name, data + key + bytes([0x80 if name == "plain" else 0x01]))


if __name__ == "__main__":
    lists_and_drill()
    gbk_and_ini()
    pictures_and_pcx()
    picture_bombs()
    databases()
    for d in sorted(os.listdir(ROOT)):
        files = os.listdir(os.path.join(ROOT, d))
        print(d, len(files), sum(os.path.getsize(os.path.join(ROOT, d, n)) for n in files), "bytes", file=sys.stderr)
