#!/usr/bin/env python3
"""Links a Windows program so that it imports only kernel32 and msvcrt at
load time; every other DLL is delay-loaded, that is loaded on the first call
into it, after the program's start-up has restricted the DLL search to the
system folder (base/safe_start_win.cpp).

Used as the link rule's launcher: delay_link.py OBJDUMP NM DLLTOOL LIBDIR
WORKDIR -- <the link command>.
  1. The program is linked as it is (to a side file) to learn which
     functions of which DLLs it imports (objdump -p).
  2. For each such DLL a delay-import library is made once from MinGW's
     import library (its function names with nm, then dlltool
     --output-delaylib).
  3. The program is linked again with those libraries first. Each imported
     function is named with -u: the linker drops an import stub whose
     function is reached only through its __imp_ pointer, and a delay stub
     must stay.
  4. The result must import nothing but kernel32 and msvcrt.
"""
import os
import re
import subprocess
import sys

LOAD_TIME = {"kernel32.dll", "msvcrt.dll"}


def imports_of(objdump, exe):
    out = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    table, dll = {}, None
    for line in out.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            table.setdefault(dll, [])
            continue
        if dll is None:
            continue
        m = re.match(r"\s*[0-9a-f]+\s+(\d+)\s+(\S+)\s*$", line)
        if m:
            table[dll].append(m.group(2))
        elif not line.strip() or line.startswith("The "):
            dll = None if not line.strip() else dll
    return table


def exports_of(nm, libdir, dll):
    """MinGW's import library's function names, decorated (Name@N)."""
    lib = os.path.join(libdir, "lib" + os.path.splitext(dll)[0] + ".a")
    out = subprocess.run([nm, "-g", lib], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] == "I" and parts[2].startswith("__imp__"):
            names.add(parts[2][len("__imp__"):])
    return sorted(names)


def main():
    sep = sys.argv.index("--")
    objdump, nm, dlltool, libdir, workdir = sys.argv[1:sep]
    cmd = sys.argv[sep + 1:]
    out = cmd[cmd.index("-o") + 1]
    os.makedirs(workdir, exist_ok=True)

    first = out + ".imports.exe"
    plain = list(cmd)
    plain[plain.index("-o") + 1] = first
    subprocess.run(plain, check=True)
    table = imports_of(objdump, first)
    os.remove(first)

    extra = ["-L" + workdir]
    for dll, functions in sorted(table.items()):
        if dll in LOAD_TIME:
            continue
        base = os.path.splitext(dll)[0]
        exports = exports_of(nm, libdir, dll)
        delaylib = os.path.join(workdir, "lib%s_delay.a" % base)
        if not os.path.exists(delaylib):
            # Links run in parallel: each makes its own and moves it in place.
            tag = "%s.%d" % (base, os.getpid())
            deffile = os.path.join(workdir, tag + ".def")
            with open(deffile, "w") as f:
                f.write("LIBRARY %s.dll\nEXPORTS\n" % base)
                for name in exports:
                    f.write(name + "\n")
            made = os.path.join(workdir, "lib%s.a" % tag)
            subprocess.run([dlltool, "-k", "--def", deffile, "--output-delaylib", made], check=True)
            os.remove(deffile)
            os.replace(made, delaylib)
        decorated = {}
        for name in exports:
            decorated.setdefault(name.split("@")[0], name)
        extra.append("-l%s_delay" % base)
        for function in functions:
            if function not in decorated:
                sys.exit("delay_link: %s: %s is not in MinGW's import library" % (dll, function))
            extra.append("-Wl,-u,_" + decorated[function])

    at = cmd.index("-o") + 2
    subprocess.run(cmd[:at] + extra + cmd[at:], check=True)
    left = sorted(set(imports_of(objdump, out)) - LOAD_TIME)
    if left:
        os.remove(out)
        sys.exit("delay_link: %s still imports %s at load time" % (out, ", ".join(left)))


if __name__ == "__main__":
    main()
