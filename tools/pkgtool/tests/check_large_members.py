#!/usr/bin/env python3
"""Large members, which pkgtool extract decodes ahead on a second thread,
come out whole and in the package's order among the small ones, also
with "..\\" and when one of them is damaged; no scratch file is left.

Usage: check_large_members.py PKGTOOL"""
import os
import random
import subprocess
import sys
import tempfile
import zipfile


def check(condition, what="check failed"):
    """Fails the test; unlike assert, also under python -O."""
    if not condition:
        sys.exit("large members: %r" % (what,))


def members():
    rnd = random.Random(7)
    text = lambda n, c: (("%s line %d\r\n" % (c, i)) for i in range(n))
    big_text = "".join(text(400000, "t")).encode()  # about 6 MiB, compressible
    noise = bytes(rnd.getrandbits(8) for _ in range(5 * 1024 * 1024 + 17))
    return [
        ("Common/a.txt", b"first"),
        ("Common/Big/text.dat", big_text),
        ("Common/b.txt", "".join(text(30000, "b")).encode()),
        ("Common/Big/noise.bin", noise),
        ("Common/z.txt", b"last"),
    ]


def build(path, items):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in items:
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6)), data, zipfile.ZIP_DEFLATED)


def files_under(root):
    found = {}
    for folder, _, names in os.walk(root):
        for n in names:
            p = os.path.join(folder, n)
            with open(p, "rb") as f:
                found[os.path.relpath(p, root).replace(os.sep, "/")] = f.read()
    return found


def main():
    pkgtool = sys.argv[1]
    items = members()
    with tempfile.TemporaryDirectory() as tmp:
        pkg = os.path.join(tmp, "_setup.dat")
        build(pkg, items)
        for spec, strip in (("*.*", ""), ("..\\*.*", "Common/")):
            dest = os.path.join(tmp, "out" + str(len(strip)))
            r = subprocess.run([pkgtool, "extract", "-v", pkg, dest, spec], capture_output=True, text=True)
            check(r.returncode == 0, (spec, r.returncode, r.stderr))
            order = [line.rsplit("\\", 1)[-1] for line in r.stdout.splitlines()]
            check(order == [n.rsplit("/", 1)[-1] for n, _ in items], (spec, order))
            got = files_under(dest)
            want = {n[len(strip):]: d for n, d in items}
            check(sorted(got) == sorted(want), (spec, sorted(got)))
            check(all(got[k] == want[k] for k in want), (spec, "bytes differ"))

        # The second large member damaged: the members before it are
        # written, the run stops there, and nothing partial is left.
        with open(pkg, "rb") as f:
            data = bytearray(f.read())
        info = zipfile.ZipFile(pkg).getinfo("Common/Big/noise.bin")
        at = info.header_offset
        name_len = int.from_bytes(data[at + 26:at + 28], "little")
        extra_len = int.from_bytes(data[at + 28:at + 30], "little")
        data[at + 30 + name_len + extra_len + 100000] ^= 0xFF  # inside a stored block: a CRC error
        damaged = os.path.join(tmp, "damaged.dat")
        with open(damaged, "wb") as f:
            f.write(data)
        dest = os.path.join(tmp, "damaged")
        r = subprocess.run([pkgtool, "extract", damaged, dest], capture_output=True, text=True)
        check(r.returncode == 1, (r.returncode, r.stderr))
        check("noise.bin" in r.stderr, r.stderr)
        got = files_under(dest)
        check(sorted(got) == ["Common/Big/text.dat", "Common/a.txt", "Common/b.txt"], sorted(got))


if __name__ == "__main__":
    main()
