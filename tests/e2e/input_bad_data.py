#!/usr/bin/env python3
"""Awkward input that must be read exactly: NUL bytes, invalid UTF-8, one
very long line without a newline, and files that vanish before they are
opened or while they are read. Each case gives the program's arguments,
its files and standard input as bytes, and the expected output, error
text and status; the long line is generated here.
"""
import argparse, os, subprocess, sys, tempfile

BIG_WORDS = 100000
BIG_WORD = 999		# bytes per word; with its blank, the line is ~100 MB


def word(i):
    return b"%07d" % i + b"x" * (BIG_WORD - 7)


def big_line():
    return b" ".join(word(i) for i in range(BIG_WORDS))


RM = b'FILENAME == "a" && FNR == 1 { while (("rm gone" | getline l) > 0) ; close("rm gone") } '

# (name, args, files, stdin, env, stdout, stderr, status)
CASES = [
    # NUL bytes are ordinary characters: kept in fields, output and rebuilt records.
    ("nul fields", [b'{ print NF ":" $1 "|" $2 }'], {}, b"a\0b c\0\0d\n\0\nx\0", {},
     b"2:a\0b|c\0\0d\n1:\0|\n1:x\0|\n", b"", 0),
    ("nul print", [b"{ print }"], {}, b"\0\0\n\0a\0\n\0", {}, b"\0\0\n\0a\0\n\0\n", b"", 0),
    ("nul one-char FS", [b"-F:", b'{ print $2 "|" $1 }'], {}, b"a\0:\0b\n", {}, b"\0b|a\0\n", b"", 0),
    ("nul rebuilt record", [b'{ $2 = "X"; print; print NF }'], {}, b"a\0b c\0d e\0\n", {},
     b"a\0b X e\0\n3\n", b"", 0),
    ("nul from a file", [b'{ n += NF } END { print NR, n }', b"f"], {b"f": b"\0 \0\n\0\n\n\0"}, b"", {},
     b"4 4\n", b"", 0),
    # Invalid UTF-8 is split and printed byte for byte.
    ("bad utf-8 default FS", [b"{ print NF, $1, $2, $3 }"], {}, b"\xff\xfe a\xe2\x82 \xc3\n\xe2\x82\xac\xff b\n",
     {"LC_ALL": "C.UTF-8"}, b"3 \xff\xfe a\xe2\x82 \xc3\n2 \xe2\x82\xac\xff b \n", b"", 0),
    ("bad utf-8 one-char FS", [b"-F:", b'{ print NF; print $1 "|" $3 }'], {}, b"\xe2:\x82:\xac\xff\n",
     {"LC_ALL": "C.UTF-8"}, b"3\n\xe2|\xac\xff\n", b"", 0),
    ("bad utf-8 one-char RS", [b"-v", b"RS=;", b'{ print NR ":" $0 }'], {}, b"\xe2;\xff\xfe;x\xc3",
     {"LC_ALL": "C.UTF-8"}, b"1:\xe2\n2:\xff\xfe\n3:x\xc3\n", b"", 0),
    ("bad utf-8 split", [b'{ n = split($0, a, ""); print n, a[1], a[3] }'], {}, b"\xe2\x82\xac\xffz\n",
     {"LC_ALL": "C.UTF-8"}, b"3 \xe2\x82\xac z\n", b"", 0),
    ("bad utf-8 unchanged", [b"{ print }"], {}, b"\x80\xbf\xc0\xaf\xf8\x88\x80\x80\x80\n\xed\xa0\x80",
     {"LC_ALL": "C.UTF-8"}, b"\x80\xbf\xc0\xaf\xf8\x88\x80\x80\x80\n\xed\xa0\x80\n", b"", 0),
    # A file removed after the walk named it: BEGINFILE sees ERRNO, or the run stops.
    ("vanished file is fatal", [RM + b"{ print FILENAME, $0 }", b"a", b"gone", b"b"],
     {b"a": b"1\n2\n", b"gone": b"x\n", b"b": b"3\n"}, b"", {}, b"a 1\na 2\n",
     b"tesk: cmd. line:1: fatal: cannot open file `gone' for reading (No such file or directory)\n", 2),
    ("vanished file skipped in BEGINFILE",
     [b'BEGINFILE { if (ERRNO != "") { print "skip", FILENAME, ERRNO; nextfile } } ' + RM +
      b"{ print FILENAME, $0 } ENDFILE { print \"end\", FILENAME, FNR }", b"a", b"gone", b"b"],
     {b"a": b"1\n2\n", b"gone": b"x\n", b"b": b"3\n"}, b"", {},
     b"a 1\na 2\nend a 2\nskip gone No such file or directory\nb 3\nend b 1\n", b"", 0),
    # Removed while it is read: the open descriptor still yields every record.
    ("file removed while read",
     [b'NR == 1 { while (("rm a" | getline l) > 0) ; close("rm a") } { n++ } END { print n, $0 }', b"a"],
     {b"a": b"".join(b"line %d\n" % i for i in range(1, 200001))}, b"", {}, b"200000 line 200000\n", b"", 0),
]


def env_of(env):
    e = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            e[name] = os.environ[name]
    e.update(env)
    return e


def run_in(cwd, bindir, args, stdin, env):
    try:
        r = subprocess.run([os.path.join(bindir, "tesk")] + args, input=stdin, capture_output=True,
                           cwd=cwd, env=env_of(env), timeout=120)
    except subprocess.TimeoutExpired:
        return None, b"timed out", -1
    return r.stdout, r.stderr, r.returncode


def run(bindir, args, files, stdin, env):
    with tempfile.TemporaryDirectory() as tmp:
        for name, data in files.items():
            with open(os.path.join(tmp.encode(), name), "wb") as f:
                f.write(data)
        return run_in(tmp, bindir, args, stdin, env)


def big_cases():
    """The ~100 MB line without a newline, under several record scanners;
    nothing may be lost or repeated across the many buffer refills."""
    line = big_line()
    last = word(BIG_WORDS - 1)
    want = b"1 %d %s %s\n" % (BIG_WORDS, word(0), last)
    prog = b'{ n = NF; f = $1; l = $NF } END { print NR, n, f, l }'
    yield "long line", [prog, b"big"], want
    yield "long line, regex RS", [b"-v", b"RS=\n+", prog, b"big"], want
    yield "long line, paragraph mode", [b"-v", b"RS=", prog, b"big"], want
    yield "long line printed whole", [b'{ print; print NF }', b"big"], line + b"\n%d\n" % BIG_WORDS


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    a = ap.parse_args()
    bindir = os.path.abspath(a.bin)
    failed = total = 0
    for name, args, files, stdin, env, out, err, status in CASES:
        total += 1
        got = run(bindir, args, files, stdin, env)
        if got != (out, err, status):
            failed += 1
            print(f"FAIL {name}: expected {(out, err, status)!r}\n    got {got!r}")
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "big"), "wb") as f:
            f.write(big_line())
        for name, args, out in big_cases():
            total += 1
            got = run_in(tmp, bindir, args, b"", {})
            if got != (out, b"", 0):
                failed += 1
                shown = tuple(g[:200] + b"..." if isinstance(g, bytes) and len(g) > 200 else g for g in got)
                print(f"FAIL {name}: output of {len(got[0] or b'')} bytes, want {len(out)}; got {shown!r}")
    print(f"{total - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
