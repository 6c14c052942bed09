#!/usr/bin/env python3
"""dolmer and sarvik against the machine's own account databases.

getent enumerates the same databases through the same C library calls
and prints them in the same colon-separated form, so its output is the
reference. Fixed databases (members, no members, empty) are mounted over
/etc/group and /etc/passwd in a private mount namespace when the machine
allows it (root with unshare), and skipped otherwise.
"""
import argparse, os, subprocess, sys

def run(cmd):
    return subprocess.run(cmd, capture_output=True, stdin=subprocess.DEVNULL)

def in_private_database(program, path, text):
    """Runs program with text mounted over path, or answers None."""
    if os.geteuid() != 0 or run(["unshare", "--mount", "true"]).returncode != 0:
        return None
    import tempfile
    with tempfile.NamedTemporaryFile("w", delete=False) as f:
        f.write(text)
    try:
        return run(["unshare", "--mount", "sh", "-c",
                    'mount --bind "$1" "$2" && exec "$3"', "sh", f.name, path, program])
    finally:
        os.unlink(f.name)

def check(label, got, want, problems):
    if got != want:
        problems.append(f"{label}: expected {want!r}, got {got!r}")

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    bindir = ap.parse_args().bin
    problems, passed = [], 0
    for tool, db in (("dolmer", "group"), ("sarvik", "passwd")):
        ref = run(["getent", db])
        for args in ([], ["--help", "extra", "-x"]):
            got = run([os.path.join(bindir, tool)] + args)
            before = len(problems)
            check(f"{tool} {args} stdout", got.stdout, ref.stdout, problems)
            check(f"{tool} {args} stderr", got.stderr, b"", problems)
            check(f"{tool} {args} status", got.returncode, 0, problems)
            passed += len(problems) == before
    groups = run([os.path.join(bindir, "dolmer")]).stdout.decode().splitlines()
    fields = [line.split(":") for line in groups]
    if not any(len(f) == 4 and f[3] == "" for f in fields):
        problems.append("no group without members ends in a colon")
    else:
        passed += 1
    if not all(len(f) == 4 and f[2].isdigit() for f in fields):
        problems.append("a group line does not have four fields with a numeric id")
    else:
        passed += 1
    fixtures = (
        ("dolmer", "/etc/group", "staff:x:100:alice,bob\nempty:x:101:\n"),
        ("dolmer", "/etc/group", ""),
        ("sarvik", "/etc/passwd", "ann:x:1000:100:Ann Lee,,,:/home/ann:/bin/sh\n"),
        ("sarvik", "/etc/passwd", ""),
    )
    skipped = 0
    for tool, path, text in fixtures:
        got = in_private_database(os.path.join(bindir, tool), path, text)
        if got is None:
            skipped += 1
            continue
        before = len(problems)
        check(f"{tool} on {text!r}", got.stdout.decode(), text, problems)
        check(f"{tool} on {text!r} status", got.returncode, 0, problems)
        passed += len(problems) == before
    for p in problems:
        print("FAIL " + p)
    print(f"{passed} passed, {len(problems)} failed, {skipped} skipped")
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
