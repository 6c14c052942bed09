#!/usr/bin/env python3
"""Runs a table of end-to-end cases against the built programs.

A table is a text file of cases. Each case starts with a line "=== name"
and holds sections, each started by a line "--- section":
  args     the command line after the program name, split like a shell
           would (shlex); the first word may name another program of the
           build ("dolmer", "sarvik") with "@dolmer"
  stdin    standard input (default: empty)
  stdout   expected standard output (default: empty)
  stderr   expected standard error (default: empty)
  status   expected exit status (default: 0)
  env      NAME=VALUE lines added to the environment
  file NAME  a file created in the case's working directory
In args and env, @BIN@ stands for the build directory given with --bin.
Section texts keep their lines exactly; a section's final newline is kept
unless the section header ends in " -n" (e.g. "--- stdout -n"). One empty
line that ends a case's last section separates it from the next case and
is not part of the text.
A section header ending in "< NAME" ("--- stderr < usage.txt") takes its
text from fixtures/NAME beside the table instead of the lines below it.
"stdout re" and "stderr re" give a regular expression (Python syntax)
that must match the whole output instead.
Every case runs in a fresh temporary directory with LC_ALL=C unless env
says otherwise.

--case PATTERN runs only the cases whose name contains PATTERN or matches
it as a regular expression. A failed output is shown as a unified diff of
the expected text against the one produced.
"""
import argparse, difflib, os, re, shlex, subprocess, sys, tempfile

def parse(path):
    cases, case, section, lines = [], None, None, []
    def close_section(ends_case=False):
        if case is not None and section is not None:
            name, chomp = section
            if ends_case and lines and lines[-1] == "\n":
                del lines[-1]
            text = "".join(lines)
            if chomp and text.endswith("\n"):
                text = text[:-1]
            case["sections"][name] = text
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            if line.startswith("=== "):
                close_section(ends_case=True)
                case = {"name": line[4:].strip(), "sections": {}}
                cases.append(case)
                section, lines = None, []
            elif line.startswith("--- ") and case is not None:
                close_section()
                head = line[4:].rstrip("\n")
                chomp = head.endswith(" -n")
                if chomp:
                    head = head[:-3]
                fixture = None
                if "<" in head:
                    head, fixture = (part.strip() for part in head.split("<", 1))
                section, lines = (head.strip(), chomp), []
                if fixture:
                    with open(os.path.join(os.path.dirname(path), "fixtures", fixture),
                              encoding="utf-8", errors="surrogateescape") as fx:
                        lines = fx.readlines()
            elif section is not None:
                lines.append(line)
    close_section(ends_case=True)
    return cases

def enc(text):
    return text.encode("utf-8", errors="surrogateescape")

def text_lines(data):
    """The lines of an output, each with its newline; the last one may lack it."""
    text = data.decode("utf-8", "surrogateescape")
    parts = text.split("\n")
    return [part + "\n" for part in parts[:-1]] + ([parts[-1]] if parts[-1] else [])

def visible(line):
    """A diff line with control bytes other than tab shown as escapes."""
    body = line[:-1] if line.endswith("\n") else line
    body = re.sub(r"[\x00-\x08\x0b-\x1f\x7f]", lambda m: f"\\x{ord(m.group()):02x}", body)
    return body if line.endswith("\n") else body + "  (no newline at end)"

MAX_SHOWN = 40

def shown(lines):
    """At most MAX_SHOWN lines, indented, with a count of the rest."""
    out = ["      " + visible(line) for line in lines[:MAX_SHOWN]]
    if len(lines) > MAX_SHOWN:
        out.append(f"      ... {len(lines) - MAX_SHOWN} more lines")
    return "\n".join(out)

def diff(stream, want, got):
    lines = list(difflib.unified_diff(text_lines(want), text_lines(got),
                                      f"{stream} expected", f"{stream} got", n=2))
    return f"{stream} differs:\n" + shown(lines)

def run_case(case, bindir):
    s = case["sections"]
    words = shlex.split(s.get("args", "").replace("@BIN@", bindir))
    program = "tesk"
    if words and words[0].startswith("@"):
        program, words = words[0][1:], words[1:]
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C",
           "HOME": os.environ.get("HOME", "/")}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    for line in s.get("env", "").replace("@BIN@", bindir).splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            env[k] = v
    with tempfile.TemporaryDirectory() as tmp:
        for key, text in s.items():
            if key.startswith("file "):
                p = os.path.join(tmp, key[5:].strip())
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(enc(text))
        try:
            r = subprocess.run([os.path.join(bindir, program)] + words, input=enc(s.get("stdin", "")),
                               capture_output=True, cwd=tmp, env=env, timeout=60)
        except subprocess.TimeoutExpired:
            return ["timed out"]
    problems = []
    for stream, got in (("stdout", r.stdout), ("stderr", r.stderr)):
        if stream + " re" in s:
            pattern = s[stream + " re"]
            if not re.fullmatch(pattern, got.decode("utf-8", "surrogateescape"), re.S):
                problems.append(f"{stream} does not match its pattern; got:\n" + shown(text_lines(got)))
        elif got != enc(s.get(stream, "")):
            problems.append(diff(stream, enc(s.get(stream, "")), got))
    want = int(s.get("status", "0").strip() or 0)
    if r.returncode != want:
        problems.append(f"status: expected {want}, got {r.returncode}")
    return problems

def selected(name, pattern):
    if pattern is None or pattern in name:
        return True
    try:
        return re.search(pattern, name) is not None
    except re.error:
        return False

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--case", metavar="PATTERN", help="run only the cases whose name contains or matches PATTERN")
    ap.add_argument("tables", nargs="+")
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    passed = failed = 0
    for table in a.tables:
        for case in parse(table):
            if not selected(case["name"], a.case):
                continue
            problems = run_case(case, a.bin)
            if problems:
                failed += 1
                print(f"FAIL {os.path.basename(table)}: {case['name']}")
                for p in problems:
                    print("    " + p)
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed")
    if a.case is not None and passed + failed == 0:
        print(f"no case matches {a.case!r}")
        return 1
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
