#!/usr/bin/env python3
"""Writes the package cases made by an independent writer, Python's zipfile,
into this folder. The outputs are checked in; rerun after changing a case:

    python3 make_python_cases.py

Every member has a fixed time, so the files are reproducible."""
import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TIME = (2021, 6, 15, 12, 30, 44)


def info(name, system, attr, compress=zipfile.ZIP_DEFLATED):
    i = zipfile.ZipInfo(name, TIME)
    i.create_system = system
    i.external_attr = attr
    i.compress_type = compress
    return i


def write(name, build, comment=b""):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        build(z)
        z.comment = comment
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(buf.getvalue())


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in: it writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def unix(z):
    # Made on Unix: "/" separators, Unix mode bits in the attributes.
    z.writestr(info("dir/a.txt", 3, 0o100644 << 16), b"alpha " * 50)
    z.writestr(info("dir/sub/", 3, (0o40755 << 16) | 0x10, zipfile.ZIP_STORED), b"")
    z.writestr(info("b.txt", 3, 0o100600 << 16, zipfile.ZIP_STORED), b"bravo")


def msdos(z):
    # Made on MS-DOS with read-only + archive, a UTF-8 flagged name and an
    # archive comment after the end record.
    z.writestr(info("RO.TXT", 0, 0x21), b"read only\r\n" * 10)
    z.writestr(info("Папка/файл.txt", 0, 0x20), "текст".encode("cp1251"))


def methods(z):
    # Methods the reader refuses (bzip2 12, LZMA 14) next to a good member.
    z.writestr(info("good.txt", 0, 0x20), b"good " * 20)
    z.writestr(info("bzip2.txt", 0, 0x20, zipfile.ZIP_BZIP2), b"b" * 100)
    z.writestr(info("lzma.txt", 0, 0x20, zipfile.ZIP_LZMA), b"l" * 100)


def zip64_local(z):
    # force_zip64, as streaming writers do for members of unknown size: the
    # local headers hold 0xFFFFFFFF sizes and the true ones in a ZIP64 extra
    # field (id 1); the directory's sizes are plain 32-bit ones. One member
    # is written the usual way.
    for name, data, method in (("Common/big.txt", b"zip64 local " * 40, zipfile.ZIP_DEFLATED),
                               ("Common/Bin/small.dat", b"stored", zipfile.ZIP_STORED)):
        with z.open(info(name, 0, 0x20, method), "w", force_zip64=True) as f:
            f.write(data)
    z.writestr(info("User/plain.txt", 0, 0x20), b"plain " * 20)


def main():
    write("py_unix.zip", unix)
    write("py_msdos.zip", msdos, comment=b"made by Python zipfile")
    write("py_methods.zip", methods)
    write("py_zip64_local.zip", zip64_local)
    stream = Unseekable()
    with zipfile.ZipFile(stream, "w") as z:
        z.writestr(info("stream/one.txt", 0, 0x20), b"one " * 30)
        z.writestr(info("stream/two.txt", 0, 0x20, zipfile.ZIP_STORED), b"two")
    with open(os.path.join(HERE, "py_descriptor.zip"), "wb") as f:
        f.write(bytes(stream.data))


if __name__ == "__main__":
    main()
