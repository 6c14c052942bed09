#!/usr/bin/env python3
"""Times tesk on interpreter, input and memory workloads and prints one
line per workload: user+sys CPU seconds (best of --repeat runs) and peak
memory (max RSS of the program's own process). With --awk PATH the same
AWK program text also runs in that AWK, and each line shows the ratios
tesk/other for time and memory; a pair whose outputs differ is marked.
Every workload runs under LC_ALL=C and LC_ALL=C.UTF-8 (--locale), and
each locale ends with the geometric mean of its time ratios.

The input workloads read data that this script generates itself with a
fixed seed (text lines, a CSV variant, a paragraph variant and one long
line), kept in --data (a temporary directory by default) and reused
while the size and the generator are unchanged.

Usage: bench/run.py [--tesk PATH] [--awk PATH] [--locale C|C.UTF-8|both]
                    [--repeat N] [--only NAME[,NAME...]] [--skip-big] [--timeout S]
                    [--size MB] [--data DIR] [--list]
"""
import argparse, collections, ctypes, hashlib, locale, math, os, random, signal, subprocess, sys, tempfile

GENERATOR_VERSION = 3
DEFAULT_SIZE_MB = 57        # about a million lines
LONG_LINE_FACTOR = 3.5      # the long line is 3.5 times the text: 200 MB by default

# name:  short name for --only and the table
# argv:  the AWK arguments after the program's path, the same for tesk and
#        the other AWK; "{text}" in them stands for the text file's path
# data:  what the program reads on standard input: None (nothing),
#        "text", "csv", "para" (text with blank lines between paragraphs)
#        or "line" (one long line)
# runs:  how many times one measurement runs the program (CPU times add up,
#        the peak is the largest)
# big:   a memory workload that --skip-big leaves out; it runs once
# ref:   a reference command beside tesk, reading the same input; its
#        output is the number of lines tesk printed
Workload = collections.namedtuple("Workload", "name argv data runs big ref", defaults=(None, 1, False, None))

def grep(pattern):
    return ("grep -c -E", ["grep", "-c", "-E", pattern])

WORKLOADS = [
    Workload("arith-20M", ['BEGIN { s = 0; for (i = 0; i < 20000000; i++) s += i * 2 % 7; print s }']),
    Workload("calls-5M", ['function f(x) { return x + 1 } BEGIN { for (i = 0; i < 5000000; i++) s = f(s); print s }']),
    Workload("array-int-3M",
             ['BEGIN { for (i = 0; i < 3000000; i++) a[i] = i; for (i = 0; i < 3000000; i++) s += a[i]; '
              'print s % 1000000007 }']),
    Workload("append-200k", ['BEGIN { for (i = 0; i < 200000; i++) s = s "ab"; print s }']),
    Workload("keys-int-3M",
             ['BEGIN { for (i = 0; i < 3000000; i++) a[i * 7] = i; for (k in a) { s += a[k]; n++ } '
              'print n, s % 1000000007 }']),
    Workload("wordcount", ['{ for (i = 1; i <= NF; i++) c[$i]++ } END { for (w in c) n++; print n }'], "text"),
    Workload("print", ['{ print }'], "text", ref=("cat | wc -l", ["sh", "-c", "cat | wc -l"])),
    Workload("print-1-3", ['{ print $1, $3 }'], "text"),
    Workload("sum-3", ['{ s += $3 } END { print s }'], "text"),
    Workload("nr-nf", ['{ n += NF } END { print NR, n }'], "text"),
    Workload("csv", ['-F,', '{ s += $4; n += NF } END { print s, n }'], "csv"),
    Workload("split-o", ['{ n += split($0, a, "o") } END { print n }'], "text"),
    Workload("re-line", ['/fo+ba[rz]/'], "text", ref=grep('fo+ba[rz]')),
    Workload("re-field", ['$3 ~ /^[0-9]+x/ { n++ } END { print n }'], "text"),
    Workload("re-alt", [r'/ab[cd]|[0-9][0-9]\.99/'], "text", ref=grep(r'ab[cd]|[0-9][0-9]\.99')),
    Workload("re-dyn", ['BEGIN { p[1] = "fo+"; p[2] = "ba[rz]" } '
                        '{ for (i = 1; i <= 2; i++) if ($0 ~ p[i]) n++ } END { print n }'], "text"),
    Workload("gsub-e", ['{ gsub(/e/, "E"); print }'], "text"),
    Workload("toupper-len", ['{ n += length(toupper($0)) } END { print n }'], "text"),
    Workload("printf", [r'{ printf "%-10s|%8.2f|%5d\n", $1, $2, NR }'], "text"),
    Workload("index-substr", ['{ n += index(substr($0, 5), "o") } END { print n }'], "text"),
    Workload("length-40", ['length($0) > 40 { n++ } END { print n }'], "text"),
    Workload("paragraph", ['BEGIN { RS = "" } { n += NF } END { print n }'], "para"),
    Workload("getline-file", ['-v', 'FILE={text}', 'BEGIN { while ((getline line < FILE) > 0) n++; print n }']),
    Workload("startup-200", ['BEGIN {}'], runs=200),
    Workload("mem-int-10M", ['BEGIN { for (i = 0; i < 10000000; i++) a[i] = i; print length(a) }'], big=True),
    Workload("mem-str-10M", ['BEGIN { for (i = 0; i < 10000000; i++) a["k" i] = i; print length(a) }'], big=True),
    Workload("long-line", ['{ print length }'], "line", big=True),
]

# ------------------------------------------------------------ data

ACCENTED = ["é", "ü", "ß", "€"]

def word(rnd, letters):
    w = "".join(rnd.choice(letters) for _ in range(rnd.randint(3, 10)))
    if rnd.random() < 0.05:      # about 5% of the words carry a non-ASCII letter
        at = rnd.randint(0, len(w))
        w = w[:at] + rnd.choice(ACCENTED) + w[at:]
    return w

def vocabulary(rnd):
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = set()
    while len(words) < 150000:
        w = word(rnd, letters)
        # Some readers of numbers take these prefixes for NaN or Inf.
        if not w.startswith(("nan", "inf")):
            words.add(w)
    words = sorted(words)
    # Words the regex workloads look for, some matching and some near misses.
    words += ["foobar", "fooobaz", "fobar", "foobaq", "fbar", "xfoooobarx"] * 100
    return words

def third_field(rnd):
    r = rnd.random()
    if r < 0.1:
        return "%dx%s" % (rnd.randint(1, 9999), rnd.choice("abc"))
    if r < 0.15:
        return "x%d" % rnd.randint(0, 99)
    return str(rnd.randint(0, 1000))

def line_fields(rnd, words):
    """A word, a number with two decimals, a number-like third field, an
    optional small integer, then words and integers."""
    fields = [rnd.choice(words), "%d.%02d" % (rnd.randint(0, 199), rnd.randint(0, 99)), third_field(rnd)]
    for _ in range(rnd.randint(1, 10)):
        fields.append(str(rnd.randint(0, 29999)) if rnd.random() < 0.35 else rnd.choice(words))
    if len(fields) > 3 and rnd.random() < 0.7:
        fields[3] = str(rnd.randint(0, 500))
    return fields

def generate(paths, size_mb):
    """Writes size_mb MB of blank-separated lines, a CSV variant and a
    paragraph variant of the same fields; the same size gives the same
    files (fixed seed)."""
    rnd = random.Random(42)
    words = vocabulary(rnd)
    limit = size_mb * 1000 * 1000
    written = 0
    tmp = {k: paths[k] + ".tmp" for k in ("text", "csv", "para")}
    with open(tmp["text"], "w", encoding="utf-8") as text, open(tmp["csv"], "w", encoding="utf-8") as csv, open(tmp["para"], "w", encoding="utf-8") as para:
        while written < limit:
            chunk_t, chunk_c, chunk_p = [], [], []
            for _ in range(10000):
                fields = line_fields(rnd, words)
                sep = " " if rnd.random() < 0.8 else rnd.choice(["  ", "\t", " \t "])
                lead = "" if rnd.random() < 0.95 else " "
                line = lead + sep.join(fields) + "\n"
                chunk_t.append(line)
                chunk_c.append(",".join(fields) + "\n")
                chunk_p.append(line if rnd.random() < 0.8 else line + "\n" * rnd.randint(1, 2))
            block = "".join(chunk_t)
            text.write(block)
            csv.write("".join(chunk_c))
            para.write("".join(chunk_p))
            written += len(block.encode())
    generate_long_line(tmp["text"], paths["line"] + ".tmp", int(limit * LONG_LINE_FACTOR))
    for k in tmp:
        os.replace(tmp[k], paths[k])
    os.replace(paths["line"] + ".tmp", paths["line"])

def generate_long_line(text_path, line_path, length):
    """One line of `length` bytes: the text over and over, newlines made blanks."""
    written = 0
    with open(line_path, "wb") as out:
        while written < length:
            with open(text_path, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    block = block.replace(b"\n", b" ")[:length - written]
                    out.write(block)
                    written += len(block)
                    if written >= length:
                        break
        out.write(b"\n")

def prepare_data(directory, size_mb):
    os.makedirs(directory, exist_ok=True)
    stem = os.path.join(directory, "v%d-%dMB" % (GENERATOR_VERSION, size_mb))
    paths = {k: "%s.%s" % (stem, k) for k in ("text", "csv", "para", "line")}
    if not all(os.path.exists(p) for p in paths.values()):
        print("generating %d MB of input in %s ..." % (size_mb, directory), file=sys.stderr)
        generate(paths, size_mb)
    return paths

# ------------------------------------------------------------ running

# Peak memory is the ru_maxrss that os.wait4 reports for the program's own
# process. On Linux a process forked by Python starts with this script's
# memory counted in its peak (some 15 MB, more than a small AWK run needs),
# so Python does not start the programs itself: a small shell starts each
# one in the background and exits, and this script (a child subreaper)
# adopts the orphan and waits for it. So that the shell cannot reap a
# program that ends at once, the program starts only when the script
# writes a line to the shell's standard input, after the shell has exited.
PR_SET_CHILD_SUBREAPER = 36
LAUNCH = ('i=$1 o=$2 e=$3; shift 3; exec 3<&0; '
          '{ read go <&3; exec "$@" <"$i" 3<&-; } >"$o" 2>"$e" & echo $!')

def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("cannot become a child subreaper (Linux is needed): %s" % os.strerror(ctypes.get_errno()))

Run = collections.namedtuple("Run", "cpu rss_kb error")

def on_alarm(signum, frame):
    raise TimeoutError

def run_once(argv, input_path, out_path, env, timeout):
    """Runs argv once with its output in out_path, killing it after
    `timeout` seconds; answers its user+sys seconds, its peak RSS in KiB
    and an error text if it failed."""
    err_path = out_path + ".err"
    launch = ["/bin/sh", "-c", LAUNCH, "sh", input_path or os.devnull, out_path, err_path] + argv
    go_read, go_write = os.pipe()
    try:
        pid = int(subprocess.run(launch, stdin=go_read, stdout=subprocess.PIPE, env=env, check=True).stdout)
    finally:
        os.close(go_read)
    os.write(go_write, b"go\n")
    os.close(go_write)
    timed_out = False
    signal.alarm(timeout)
    try:
        os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)   # not reaped: the pid stays this program's
    except TimeoutError:
        timed_out = True
        os.kill(pid, signal.SIGKILL)
    except KeyboardInterrupt:
        os.kill(pid, signal.SIGKILL)   # started in the background, it ignores SIGINT
        os.wait4(pid, 0)
        raise
    finally:
        signal.alarm(0)
    _, status, usage = os.wait4(pid, 0)
    if timed_out:
        return Run(usage.ru_utime + usage.ru_stime, usage.ru_maxrss,
                   "stopped after %d s, at %.0f s CPU and %.1f MiB" % (timeout, usage.ru_utime + usage.ru_stime,
                                                                        usage.ru_maxrss / 1024))
    code = os.waitstatus_to_exitcode(status)
    error = None
    if code != 0:
        with open(err_path, errors="replace") as f:
            first = f.read().strip().split("\n")[0][:60]
        error = "status %d" % code + (": " + first if first else "")
    return Run(usage.ru_utime + usage.ru_stime, usage.ru_maxrss, error)

def measure(repeat, runs, argv, input_path, out_path, env, timeout):
    """The best of `repeat` measurements, each of `runs` runs: the least
    total CPU time and the least peak."""
    best = None
    for _ in range(repeat):
        total, peak = 0.0, 0
        for _ in range(runs):
            r = run_once(argv, input_path, out_path, env, timeout)
            if r.error:
                return r
            total, peak = total + r.cpu, max(peak, r.rss_kb)
        best = Run(min(best.cpu, total), min(best.rss_kb, peak), None) if best else Run(total, peak, None)
    return best

def digest(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()

def count_lines(path):
    with open(path, "rb") as f:
        return sum(block.count(b"\n") for block in iter(lambda: f.read(1 << 20), b""))

def read_count(path):
    with open(path) as f:
        text = f.read().strip()
    return int(text) if text.isdigit() else None

# ------------------------------------------------------------ table

def ratio(a, b):
    return a / b if b > 0 else None

def cell(value, fmt, width):
    return (fmt % value).rjust(width) if value is not None else " " * width

def row(name, mine, other, note="", show_mine=True):
    """One table line: tesk's time and peak, the other program's (or the
    reference's), and the ratios tesk/other."""
    mb = lambda r: r.rss_kb / 1024
    shown = mine if show_mine else None
    t_ratio = ratio(mine.cpu, other.cpu) if other else None
    m_ratio = ratio(mine.rss_kb, other.rss_kb) if other else None
    print("%-16s %s %s %s  %s %s %s%s" % (
        name, cell(shown and shown.cpu, "%.3f", 9), cell(other and other.cpu, "%.3f", 9), cell(t_ratio, "%.2f", 7),
        cell(shown and mb(shown), "%.1f", 9), cell(other and mb(other), "%.1f", 9), cell(m_ratio, "%.2f", 6), note),
        flush=True)
    return t_ratio

def header(other_name):
    o = (other_name or "")[:5]
    print("%-16s %9s %9s %7s  %9s %9s %6s" % ("workload", "tesk s", o + " s" if o else "", "time x",
                                               "tesk MiB", o + " MiB" if o else "", "mem x"))

def geomean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values)) if values else None

# ------------------------------------------------------------ main

def bench_workload(w, args, env, paths, tmp):
    """Runs one workload in tesk, the other AWK and its reference, prints
    its rows and answers tesk's time ratio (None without a comparison)."""
    argv = [a.replace("{text}", paths.get("text", "")) for a in w.argv]
    infile = paths.get(w.data)
    repeat = 1 if w.big else args.repeat   # a peak is the same each time; these take long
    out_t, out_o = os.path.join(tmp, "tesk.out"), os.path.join(tmp, "other.out")
    mine = measure(repeat, w.runs, [args.tesk] + argv, infile, out_t, env, args.timeout)
    if mine.error:
        print("%-16s tesk failed (%s)" % (w.name, mine.error), flush=True)
        return None
    other, note = None, ""
    if args.awk:
        other = measure(repeat, w.runs, [args.awk] + argv, infile, out_o, env, args.timeout)
        if other.error:
            note, other = "  (%s failed: %s)" % (os.path.basename(args.awk), other.error), None
        elif digest(out_t) != digest(out_o):
            note = "  (outputs differ)"
    if w.data == "line":
        note += "  (tesk peak %.2fx the line)" % (mine.rss_kb * 1024 / os.path.getsize(infile))
    t_ratio = row(w.name, mine, other, note)
    if w.ref:
        label, ref_argv = w.ref
        out_r = os.path.join(tmp, "ref.out")
        ref = measure(repeat, 1, ref_argv, infile, out_r, env, args.timeout)
        if ref.error:
            print("  %-14s failed (%s)" % (label, ref.error), flush=True)
        else:
            same = read_count(out_r) == count_lines(out_t)
            row("  " + label, mine, ref, "  (tesk / %s)%s" % (label, "" if same else "  (line counts differ)"),
                show_mine=False)
    return t_ratio

def locale_exists(name):
    try:
        locale.setlocale(locale.LC_ALL, name)
        return True
    except locale.Error:
        return False
    finally:
        locale.setlocale(locale.LC_ALL, "C")

def parse_args():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="tesk's CPU time and peak memory, beside another AWK if named")
    ap.add_argument("--tesk", default=os.path.join(here, "..", "build", "release", "tesk"))
    ap.add_argument("--awk", help="another AWK to run the same programs, e.g. /usr/bin/mawk")
    ap.add_argument("--locale", choices=["C", "C.UTF-8", "both"], default="both")
    ap.add_argument("--repeat", type=int, default=3, help="best of N (default 3)")
    ap.add_argument("--only", action="append", default=[], help="workload names, comma-separated")
    ap.add_argument("--timeout", type=int, default=120,
                    help="seconds after which one run is stopped and counted as failed (default 120)")
    ap.add_argument("--skip-big", action="store_true", help="leave out the big memory workloads")
    ap.add_argument("--size", type=int, default=DEFAULT_SIZE_MB,
                    help="text size in MB (default %d)" % DEFAULT_SIZE_MB)
    ap.add_argument("--data", default=os.path.join(tempfile.gettempdir(), "tesk-bench-data"))
    ap.add_argument("--list", action="store_true", help="list the workload names")
    return ap.parse_args()

def main():
    args = parse_args()
    if args.list:
        for w in WORKLOADS:
            print(w.name + ("  (big)" if w.big else ""))
        return
    only = {n for item in args.only for n in item.split(",") if n}
    unknown = only - {w.name for w in WORKLOADS}
    if unknown:
        sys.exit("unknown workload: %s" % ", ".join(sorted(unknown)))
    chosen = [w for w in WORKLOADS if w.name in only or not only and not (w.big and args.skip_big)]
    if args.repeat < 1:
        sys.exit("--repeat needs at least 1")
    if not os.access(args.tesk, os.X_OK):
        sys.exit("no tesk at %s (give --tesk PATH)" % args.tesk)
    if args.awk and not os.access(args.awk, os.X_OK):
        sys.exit("no AWK at %s" % args.awk)
    locales = ["C", "C.UTF-8"] if args.locale == "both" else [args.locale]
    for name in locales:
        if not locale_exists(name):
            sys.exit("the locale %s is not installed" % name)
    become_subreaper()
    signal.signal(signal.SIGALRM, on_alarm)

    needs_data = any(w.data or "{text}" in " ".join(w.argv) for w in chosen)
    paths = prepare_data(args.data, args.size) if needs_data else {}
    all_ratios = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in locales:
            print("\nLC_ALL=%s" % name)
            header(os.path.basename(args.awk) if args.awk else None)
            env = dict(os.environ, LC_ALL=name)
            ratios = []
            for w in chosen:
                r = bench_workload(w, args, env, paths, tmp)
                if r:
                    ratios.append(r)
            all_ratios += ratios
            if ratios:
                print("geometric mean of the time ratios (%s, %d workloads): %.2f" % (name, len(ratios), geomean(ratios)))
    if len(locales) > 1 and all_ratios:
        print("\ngeometric mean of the time ratios (both locales, %d rows): %.2f" % (len(all_ratios), geomean(all_ratios)))

if __name__ == "__main__":
    main()
