#!/usr/bin/env python3
"""Checks a package built by mkdist with an independent reader, Python's
zipfile: names in code page 866 with "\\" separators, host MS-DOS, the DOS
attribute byte, the DOS time, the content and its CRC.

Usage: check_with_python.py MKDIST"""
import os
import subprocess
import sys
import tempfile
import zipfile


def check(condition, what="check failed"):
    """Fails the test; unlike assert, also under python -O."""
    if not condition:
        sys.exit("mkdist check: %r" % (what,))


def main():
    mkdist = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        files = {
            "Common/Profiles/Profiles.ini": b"[Profiles]\r\n" * 20,
            "Common/Bin/Программа.exe": bytes(range(256)) * 40,
            "User/Папка/Файл №1.txt": "текст".encode("cp1251"),
            "User/zero.txt": b"",
        }
        for name, data in files.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        os.makedirs(os.path.join(src, "User", "Пусто"))
        ini = os.path.join(tmp, "setup.ini")
        with open(ini, "wb") as f:
            f.write(b"[Common]\r\nProgram=P\r\nVersion=1\r\nDefaultFolder=D\r\n"
                    b"ProgramFolder=F\r\nProgramID=X\r\n[Params]\r\nCommandLine=Bin\\p.exe\r\n")
        out = os.path.join(tmp, "out")
        subprocess.run([mkdist, "-q", "--time", "2023-12-31 23:59:58", src, ini, out], check=True)

        expected = {n.replace("/", "\\"): d for n, d in files.items()}
        expected["User\\Пусто\\"] = None
        with zipfile.ZipFile(os.path.join(out, "_setup.dat")) as z:
            check(z.testzip() is None, "a member fails its CRC")
            seen = {}
            for info in z.infolist():
                check(not info.flag_bits & 0x800, "names must not be flagged UTF-8")
                name = info.orig_filename.encode("cp437").decode("cp866")
                check(info.create_system == 0, (name, info.create_system))
                check(info.date_time == (2023, 12, 31, 23, 59, 58), (name, info.date_time))
                attr = info.external_attr & 0xFF
                if name.endswith("\\"):
                    check(attr == 0x10, (name, attr))
                    seen[name] = None
                else:
                    check(attr == 0x20, (name, attr))
                    check(info.compress_type in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED))
                    seen[name] = z.read(info)
            check(seen == expected, (sorted(seen), sorted(expected)))
            big = z.getinfo("Common\\Profiles\\Profiles.ini")
            check(big.compress_type == zipfile.ZIP_DEFLATED)
    print("mkdist package checked with Python zipfile")


if __name__ == "__main__":
    main()
