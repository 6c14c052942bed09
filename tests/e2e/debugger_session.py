#!/usr/bin/env python3
"""Debugger sessions that a case table cannot hold.

On a pseudo-terminal: the prompts and notes of command lists and eval
statement lines, the questions of run and quit while the program runs (a
restart re-executes the binary, which carries its breakpoints and lists
over), and quit writing the options file. The options file is read only
when it is the user's own and nobody else may write it. A state that
another process left in the DTESK_* variables (record and field ends are
control bytes) is restored, and the variables are gone from the program's
environment.
"""
import argparse, os, pty, select, subprocess, sys, tempfile, termios, time

ENV = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
    if name in os.environ:
        ENV[name] = os.environ[name]

def on_terminal(bindir, args, text, cwd):
    """Runs tesk with a terminal on descriptors 0 to 2, the input typed ahead with echo off."""
    master, slave = pty.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[3] &= ~termios.ECHO
    attrs[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    p = subprocess.Popen([os.path.join(bindir, "tesk")] + args, stdin=slave, stdout=slave, stderr=slave,
                         cwd=cwd, env=ENV, start_new_session=True)
    os.close(slave)
    os.write(master, text.encode())
    out = b""
    deadline = time.time() + 30
    while time.time() < deadline:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            out += data
        elif p.poll() is not None:
            break
    os.close(master)
    try:
        status = p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        return out + b"timed out", -1
    return out, status

def on_pipe(bindir, args, text, cwd, env=None):
    e = dict(ENV)
    e.update(env or {})
    r = subprocess.run([os.path.join(bindir, "tesk")] + args, input=text.encode(), capture_output=True,
                       cwd=cwd, env=e, timeout=30)
    return r.stdout, r.stderr, r.returncode

def write(cwd, name, text, mode=0o644):
    path = os.path.join(cwd, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)
    return path

PROGRAM = "BEGIN {\n\tx = 1\n\tprint \"x\", x\n}\n"

# Every option as quit saves it, the program's output back on standard output.
SAVED_OPTIONS = ["option history_size = 100", "option listsize = 15", 'option outfile = "/dev/stdout"',
                 'option prompt = "tesk> "', "option save_history = 1", "option save_options = 1",
                 "option trace = 0"]

def case_terminal(bindir, cwd):
    write(cwd, "p.awk", PROGRAM)
    typed = ("break 2\ncommands\nprint x\nend\neval\ny = 1\nend\nprint y\n"
             "run\nrun\nn\nrun\ny\nquit\nn\nquit\ny\n")
    out, status = on_terminal(bindir, ["-D", "-f", "p.awk"], typed, cwd)
    stop = ("Stopping in BEGIN ...\nBreakpoint 1, main() at `p.awk':2\n2       \tx = 1\n"
            "x = untyped variable\n")
    want = ("tesk> Breakpoint 1 set at file `p.awk', line 2\n"
            "tesk> Type commands for when breakpoint 1 is hit, one per line.\n"
            "End with the command \"end\"\n> > "
            "tesk> Type tesk statement(s). End with the command \"end\"\n@> @> "
            "tesk> y = 1\n"
            "tesk> Starting program: \n" + stop +
            "tesk> Program already running. Restart from beginning (y/n)? Program not restarted\n"
            "tesk> Program already running. Restart from beginning (y/n)? Restarting ...\n"
            "Starting program: \n" + stop +
            "tesk> The program is running. Exit anyway (y/n)? "
            "tesk> The program is running. Exit anyway (y/n)? ")
    problems = []
    if (out.decode(errors="replace"), status) != (want, 0):
        problems.append(f"expected {(want, 0)!r}\n    got {(out.decode(errors='replace'), status)!r}")
    rc = os.path.join(cwd, ".teskrc")
    if not os.path.exists(rc):
        problems.append("quit on a terminal wrote no ./.teskrc")
    else:
        with open(rc) as f:
            lines = f.read().splitlines()
        mode = os.stat(rc).st_mode & 0o777
        if lines != SAVED_OPTIONS or mode != 0o600:
            problems.append(f"./.teskrc: {lines!r}, mode {mode:o}")
    return problems

def case_options_file(bindir, cwd):
    write(cwd, "p.awk", "BEGIN { }\n")
    problems = []
    skipped = ("listsize = 15\n".encode(),
               b"tesk: warning: options file `./.teskrc' is not owned by you or is writable by others; not read\n", 2)
    modes = [(0o664, None, skipped), (0o646, None, skipped), (0o600, None, (b"listsize = 4\n", b"", 2))]
    if os.geteuid() == 0:
        modes.append((0o600, 65534, skipped))
    for mode, owner, want in modes:
        rc = write(cwd, ".teskrc", "option listsize=4\n", mode)
        if owner is not None:
            os.chown(rc, owner, -1)
        got = on_pipe(bindir, ["-D", "-f", "p.awk"], "option listsize\n", cwd)
        if got != want:
            problems.append(f"mode {mode:o} owner {owner}: expected {want!r}\n    got {got!r}")
        os.unlink(rc)
    return problems

def case_saved_state(bindir, cwd):
    write(cwd, "p.awk", "BEGIN {\n\tx = 1\n\ta[\"k\"][\"j\"] = 2\n"
          "\tprint (\"DTESK_RESTART\" in ENVIRON), (\"DTESK_BREAK\" in ENVIRON), (\"DTESK_OPTION\" in ENVIRON)\n"
          "\tsystem(\"env | grep -c DTESK\")\n}\n")
    us, rs, gs = "\x1f", "\x1e", "\x1d"
    def record(*fields):
        return "".join(f + us for f in fields) + rs
    env = {
        "DTESK_RESTART": "false",
        "DTESK_BREAK": record("p.awk", "2", "1", "0", "4", "7", "")
                       + record("gone.awk", "2", "1", "0", "0", "8", "")
                       + record("p.awk", "3", "11", "2", "0", "9", "commands 9" + gs + "print x" + gs + "end", "x > 0"),
        "DTESK_WATCH": record("10", "45", "x", ""),
        "DTESK_DISPLAY": record("3", "49", "a", "2", "1", "k", "1", "j") + record("5", "47", "2"),
        "DTESK_OPTION": record("listsize", "12") + record("prompt", "dbg> "),
        "DTESK_HISTORY": "ignored",
    }
    typed = "info break\ninfo watch\ninfo display\noption listsize\noption prompt\nbreak 4\nrun\nc\nc\nc\n"
    want_out = (
        "error: cannot find source file named `gone.awk' (No such file or directory)\n"
        "Restarting ...\n"
        "Number  Disp  Enabled  Location\n\n"
        "7       keep  yes      file p.awk, line #2\n\tno of hits = 4\n"
        "9       dis   yes      file p.awk, line #3\n\tignore next 2 hit(s)\n\tstop condition: x > 0\n"
        "\tcommands:\n\tprint x\n"
        "Watch variables:\n\n10:\tx\n"
        "Auto-display variables:\n\n3:\ta[\"k\"][\"j\"]\n5:\t$2\n"
        "listsize = 12\nprompt = \"dbg> \"\n"
        "Breakpoint 11 set at file `p.awk', line 4\n"
        "Starting program: \nStopping in BEGIN ...\n"
        "Breakpoint 7, main() at `p.awk':2\n2       \tx = 1\n"
        "3: [\"k\"] not in array `a'\n5: $2 = uninitialized field\n"
        "Watchpoint 10: x\n  Old value: untyped variable\n  New value: 1\n"
        "main() at `p.awk':3\n3       \ta[\"k\"][\"j\"] = 2\n"
        "3: [\"k\"] not in array `a'\n5: $2 = uninitialized field\n"
        "Breakpoint 11, main() at `p.awk':4\n"
        "4       \tprint (\"DTESK_RESTART\" in ENVIRON), (\"DTESK_BREAK\" in ENVIRON), (\"DTESK_OPTION\" in ENVIRON)\n"
        "3: a[\"j\"] = 2\n5: $2 = uninitialized field\n"
        "0 0 0\n0\n"
        "Program exited normally with exit value: 0\n")
    want = (want_out.encode(), b"", 2)
    got = on_pipe(bindir, ["-D", "-f", "p.awk"], typed, cwd, env)
    return [] if got == want else [f"expected {want!r}\n    got {got!r}"]

CASES = [case_terminal, case_options_file, case_saved_state]

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    a = ap.parse_args()
    failed = 0
    for case in CASES:
        with tempfile.TemporaryDirectory() as cwd:
            problems = case(os.path.abspath(a.bin), cwd)
        if problems:
            failed += 1
            print(f"FAIL {case.__name__}:")
            for p in problems:
                print("    " + p)
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
