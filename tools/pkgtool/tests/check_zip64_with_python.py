#!/usr/bin/env python3
"""Packages past the end record's 65,535 members, written by an independent
writer, Python's zipfile: with 65,536 members it adds ZIP64 records, and
the package reader must refuse the package (-4) instead of reading the
first 65,535; 65,535 members still fit the plain end record and are all
read.

Usage: check_zip64_with_python.py PKGTOOL"""
import os
import subprocess
import sys
import tempfile
import zipfile



def check(condition, what="check failed"):
    """Fails the test; unlike assert, also under python -O."""
    if not condition:
        sys.exit("zip64 check: %r" % (what,))

def build(path, count):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            z.writestr(zipfile.ZipInfo("f%05d" % i, (2020, 1, 2, 3, 4, 6)), b"")


def run(pkgtool, *args):
    return subprocess.run([pkgtool, *args], capture_output=True, text=True)


def main():
    pkgtool = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        zip64 = os.path.join(tmp, "zip64.dat")
        build(zip64, 65536)
        with open(zip64, "rb") as f:
            data = f.read()
        check(b"PK\x06\x06" in data and b"PK\x06\x07" in data, "zipfile wrote no ZIP64 records")
        check(len(zipfile.ZipFile(zip64).infolist()) == 65536)
        for command in ("list", "test"):
            r = run(pkgtool, command, zip64)
            check(r.returncode == 1, (command, r.returncode, r.stderr))
            check(r.stderr == "pkgtool: %s: -4 (damaged archive)\n" % zip64, (command, r.stderr))
            check("f00000" not in r.stdout, (command, r.stdout[:200]))

        plain = os.path.join(tmp, "plain.dat")
        build(plain, 65535)
        with open(plain, "rb") as f:
            check(b"PK\x06\x06" not in f.read())
        r = run(pkgtool, "list", plain)
        check(r.returncode == 0, (r.returncode, r.stderr))
        lines = r.stdout.splitlines()
        check(len(lines) == 1 + 65535 + 1, len(lines))
        check(lines[1].endswith("f00000") and lines[-2].endswith("f65534"), (lines[1], lines[-2]))
        check(lines[-1].endswith(" 65535 members"), lines[-1])
    print("ZIP64 packages refused, 65,535 members read in full")


if __name__ == "__main__":
    main()
