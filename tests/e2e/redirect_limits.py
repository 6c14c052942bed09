#!/usr/bin/env python3
"""The redirection table when descriptors run out: tesk runs with a low
limit of open files, so that output files are closed behind the
program's back and reopened for appending. Every line must land in its
file in order; input files, which cannot be reopened that way, end the
run with the fatal error once nothing is left to close.
"""
import argparse, os, resource, subprocess, sys, tempfile

def run(bindir, args, cwd, limit, stdin=b"", leak_check=True):
    def lower():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    if not leak_check:
        # A sanitizer build's leak check reads /proc, which needs a descriptor.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return subprocess.run([os.path.join(bindir, "tesk")] + args, input=stdin, capture_output=True,
                          cwd=cwd, env=env, preexec_fn=lower, timeout=120)

def check(name, cond, detail=""):
    if not cond:
        print(f"FAIL redirect_limits: {name}" + (f"\n    {detail}" if detail else ""))
    return cond

def rounds_of_files(bindir):
    """300 files written in three rounds, with room for about 20 open at once."""
    with tempfile.TemporaryDirectory() as tmp:
        r = run(bindir, ["--lint", 'BEGIN { for (r = 1; r <= 3; r++) for (i = 1; i <= 300; i++) print i, r > ("f" i) }'],
                tmp, 32)
        ok = check("three rounds: status", r.returncode == 0, r.stderr.decode())
        want = "tesk: cmd. line:1: warning: reached system limit for open files: starting to multiplex file descriptors"
        ok &= check("three rounds: one lint warning", r.stderr.decode().count(want) == 1,
                    r.stderr.decode()[:300])
        for i in range(1, 301):
            with open(os.path.join(tmp, f"f{i}")) as f:
                text = f.read()
            if not check(f"three rounds: f{i}", text == f"{i} 1\n{i} 2\n{i} 3\n", repr(text)):
                return False
        return ok

def keys_to_files(bindir):
    """The record loop writing each line to the file its first field names."""
    lines = [f"k{(n * 7919) % 2000} {n}" for n in range(10000)]
    with tempfile.TemporaryDirectory() as tmp:
        os.mkdir(os.path.join(tmp, "out"))
        r = run(bindir, ['{ print > ("out/" $1) }'], tmp, 64, ("\n".join(lines) + "\n").encode())
        ok = check("keys: status", r.returncode == 0 and r.stderr == b"", r.stderr.decode())
        want = {}
        for line in lines:
            want.setdefault(line.split()[0], []).append(line)
        names = sorted(os.listdir(os.path.join(tmp, "out")))
        ok &= check("keys: one file per key", names == sorted(want), f"{len(names)} files")
        for key, expected in want.items():
            with open(os.path.join(tmp, "out", key)) as f:
                got = f.read().splitlines()
            if not check(f"keys: out/{key}", got == expected, f"{len(got)} lines, {len(expected)} expected"):
                return False
        return ok

def append_then_truncate(bindir):
    """Files opened with >> and > in turn, all holding old text: >> keeps it, > replaces it."""
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(60):
            for kind in ("a", "w"):
                with open(os.path.join(tmp, f"{kind}{i}"), "w") as f:
                    f.write("old text that is long\n")
        r = run(bindir, ['BEGIN { for (r = 1; r <= 2; r++) for (i = 0; i < 60; i++) { print r >> ("a" i); print r > ("w" i) } }'],
                tmp, 24)
        ok = check("append then truncate: status", r.returncode == 0, r.stderr.decode())
        for i in range(60):
            with open(os.path.join(tmp, f"a{i}")) as f:
                a = f.read()
            with open(os.path.join(tmp, f"w{i}")) as f:
                w = f.read()
            if not check(f"append then truncate: a{i} w{i}", a == "old text that is long\n1\n2\n" and w == "1\n2\n",
                         repr(a) + " " + repr(w)):
                return False
        return ok

def reading_while_multiplexing(bindir):
    """An input file read line by line while output files come and go."""
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "in"), "w") as f:
            f.write("".join(f"{n}\n" for n in range(500)))
        r = run(bindir, ['BEGIN { while ((getline x < "in") > 0) { print x > ("o" (x % 100)); s += x } print s }'],
                tmp, 24)
        ok = check("reading: status and sum", r.returncode == 0 and r.stdout == b"124750\n",
                   (r.stdout + r.stderr).decode())
        for k in range(100):
            with open(os.path.join(tmp, f"o{k}")) as f:
                got = f.read()
            if not check(f"reading: o{k}", got == "".join(f"{n}\n" for n in range(k, 500, 100)), repr(got)):
                return False
        return ok

def input_after_outputs(bindir):
    """An input file opened while output files hold every descriptor: one of them is closed."""
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "in"), "w") as f:
            f.write("a\nb\n")
        r = run(bindir, ['BEGIN { for (i = 0; i < 40; i++) print i > ("o" i); n = getline x < "in"; print n, x, ERRNO != "" }'],
                tmp, 24)
        return check("input after outputs", r.returncode == 0 and r.stdout.startswith(b"1 a "),
                     (r.stdout + r.stderr).decode())

def too_many_inputs(bindir):
    """Input files are not multiplexed: with none to close, the run stops."""
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(40):
            with open(os.path.join(tmp, f"i{i}"), "w") as f:
                f.write("x\n")
        r = run(bindir, ['BEGIN { for (i = 0; i < 40; i++) n += (getline x < ("i" i)); print n }'], tmp, 24,
                leak_check=False)
        return check("inputs: fatal", r.returncode == 2 and
                     r.stderr.decode().endswith("fatal: too many pipes or input files open\n"),
                     f"status {r.returncode}: {r.stderr.decode()}")

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    bindir = os.path.abspath(ap.parse_args().bin)
    cases = [rounds_of_files, keys_to_files, append_then_truncate, reading_while_multiplexing, input_after_outputs,
             too_many_inputs]
    passed = sum(1 for case in cases if case(bindir))
    print(f"{passed} passed, {len(cases) - passed} failed")
    return 0 if passed == len(cases) else 1

if __name__ == "__main__":
    sys.exit(main())
