#!/usr/bin/env python3
"""Parses programs too large to keep in a table: a line of one megabyte,
valid and with a syntax error at its end, and a program of many lines.
Run as: parse_limits.py --bin BUILD_DIR"""
import argparse, os, re, subprocess, sys, tempfile

def run(tesk, program_text):
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "big.awk"), "w") as f:
            f.write(program_text)
        return subprocess.run([tesk, "-f", "big.awk"], capture_output=True, cwd=tmp,
                              env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"}, timeout=60)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    tesk = os.path.join(os.path.abspath(ap.parse_args().bin), "tesk")
    big = "a" * (1 << 20)
    cases = [
        ("one-megabyte string constant", 'BEGIN { x = "%s" }\n' % big, 0, b"\\A\\Z"),
        ("syntax error at the end of a one-megabyte line", 'BEGIN { x = "%s" +* }\n' % big, 1,
         rb'\Atesk: big\.awk:1: BEGIN \{ x = "a+" \+\* \}\ntesk: big\.awk:1: ' +
         b" " * len('BEGIN { x = "%s" +' % big) + rb'\^ syntax error\n\Z'),
        ("syntax error after 100000 lines", "BEGIN { x = 1 }\n" * 100000 + "BEGIN { x = = 1 }\n", 1,
         rb'\Atesk: big\.awk:100001: BEGIN \{ x = = 1 \}\ntesk: big\.awk:100001:             \^ syntax error\n\Z'),
    ]
    failed = 0
    for name, text, status, pattern in cases:
        r = run(tesk, text)
        if r.returncode != status or not re.match(pattern, r.stderr, re.S):
            failed += 1
            print(f"FAIL {name}: status {r.returncode}, stderr {r.stderr[:200]!r}...{r.stderr[-100:]!r}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
