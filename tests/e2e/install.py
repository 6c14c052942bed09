#!/usr/bin/env python3
"""cmake --install of the build, and the example extension built out of tree.

The build is installed under a fresh prefix, which must then hold the
three programs and the extension header, and nothing else. The example
extension is copied away from the source tree and compiled against the
installed header alone, with the command the README gives, then loaded
into the installed tesk with -l and with @load.
"""
import argparse, os, shutil, subprocess, sys, tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INSTALLED = {"bin/tesk", "bin/dolmer", "bin/sarvik", "include/teskapi.h"}
PROGRAM = 'BEGIN { n = words("a bb  ccc", w); print repeat("-", n), w[3] }'
OUTPUT = b"--- ccc\n"

def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, stdin=subprocess.DEVNULL, **kw)

def installed_files(prefix):
    found = set()
    for top, dirs, files in os.walk(prefix):
        for name in files:
            found.add(os.path.relpath(os.path.join(top, name), prefix))
    return found

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    bindir = os.path.abspath(ap.parse_args().bin)
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "prefix")
        done = run([shutil.which("cmake") or "cmake", "--install", bindir, "--prefix", prefix])
        if done.returncode != 0:
            print(done.stdout.decode(), done.stderr.decode(), "install failed", sep="\n")
            return 1
        got = installed_files(prefix)
        if got != INSTALLED:
            problems.append(f"installed {sorted(got)}, expected {sorted(INSTALLED)}")
        header = os.path.join(prefix, "include", "teskapi.h")
        with open(header, "rb") as a, open(os.path.join(SOURCE, "extension", "teskapi.h"), "rb") as b:
            if a.read() != b.read():
                problems.append("the installed header differs from extension/teskapi.h")

        libdir = os.path.join(tmp, "lib")
        os.mkdir(libdir)
        shutil.copy(os.path.join(SOURCE, "examples", "ext", "strext.c"), libdir)
        cc = os.environ.get("CC", "cc")
        built = run([cc, "-shared", "-fPIC", "-I" + os.path.join(prefix, "include"),
                     "-o", "strext.so", "strext.c"], cwd=libdir)
        if built.returncode != 0:
            problems.append("the example does not compile against the installed header:\n"
                            + built.stderr.decode())
        else:
            tesk = os.path.join(prefix, "bin", "tesk")
            env = dict(os.environ, AWKLIBPATH=libdir, LC_ALL="C")
            for args in (["-l", "strext", PROGRAM], ["-e", '@load "strext"', "-e", PROGRAM]):
                out = run([tesk] + args, env=env, cwd=tmp)
                if (out.stdout, out.stderr, out.returncode) != (OUTPUT, b"", 0):
                    problems.append(f"tesk {args}: {out.stdout!r} {out.stderr!r} status {out.returncode}")
    for p in problems:
        print(p)
    print(f"{'failed' if problems else 'passed'}: install and out-of-tree extension")
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
