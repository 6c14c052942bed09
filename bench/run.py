#!/usr/bin/env python3
"""Times tesk on interpreter and input workloads, each beside the same
job done by perl, and prints one line per workload: tesk's and perl's
user+sys seconds (best of --repeat runs) and their ratio. A pair whose
outputs differ is marked. The input workloads read data that this script
generates itself (about --size MB of text lines and a CSV variant), kept
in --data (a temporary directory by default) and reused while its size
and generator are unchanged.

Usage: bench/run.py [--tesk PATH] [--repeat N] [--only NAME[,NAME...]]
                    [--size MB] [--data DIR] [--list]
"""
import argparse, hashlib, os, random, resource, shutil, subprocess, sys, tempfile

GENERATOR_VERSION = 2

# (name, tesk argv after the program name, perl argv after "perl", input)
# input is None (BEGIN-only), "text" or "csv".
WORKLOADS = [
    ("arith-20M",
     ['BEGIN { s = 0; for (i = 0; i < 20000000; i++) s += i * 2 % 7; print s }'],
     ['-e', '$s = 0; for ($i = 0; $i < 20000000; $i++) { $s += $i * 2 % 7 } print "$s\\n";'], None),
    ("calls-5M",
     ['function f(x) { return x + 1 } BEGIN { for (i = 0; i < 5000000; i++) s = f(s); print s }'],
     ['-e', 'sub f { return $_[0] + 1 } $s = 0; for ($i = 0; $i < 5000000; $i++) { $s = f($s) } print "$s\\n";'],
     None),
    ("array-int-3M",
     ['BEGIN { for (i = 0; i < 3000000; i++) a[i] = i; for (i = 0; i < 3000000; i++) s += a[i]; print s }'],
     ['-e', 'my %a; for ($i = 0; $i < 3000000; $i++) { $a{$i} = $i } '
            'for ($i = 0; $i < 3000000; $i++) { $s += $a{$i} } print "$s\\n";'], None),
    ("append-200k",
     ['BEGIN { for (i = 0; i < 200000; i++) s = s "ab"; print s }'],
     ['-e', '$s = ""; for ($i = 0; $i < 200000; $i++) { $s = $s . "ab" } print "$s\\n";'], None),
    ("keys-int-3M",
     ['BEGIN { for (i = 0; i < 3000000; i++) a[i * 7] = i; for (k in a) { s += a[k]; n++ } print n, s }'],
     ['-e', 'my %a; for ($i = 0; $i < 3000000; $i++) { $a{$i * 7} = $i } '
            'for $k (keys %a) { $s += $a{$k}; $n++ } print "$n $s\\n";'], None),
    ("wordcount",
     ['{ for (i = 1; i <= NF; i++) c[$i]++ } END { for (w in c) n++; print n }'],
     ['-lane', '$c{$_}++ for @F; END { print scalar keys %c }'], "text"),
    ("print",
     ['{ print }'],
     ['-ne', 'print'], "text"),
    ("print-1-3",
     ['{ print $1, $3 }'],
     ['-lane', 'print "$F[0] $F[2]"'], "text"),
    ("sum-3",
     ['{ s += $3 } END { print s }'],
     ['-lane', '$s += $F[2]; END { print $s }'], "text"),
    ("nr-nf",
     ['{ n += NF } END { print NR, n }'],
     ['-lane', '$n += @F; END { print "$. $n" }'], "text"),
    ("csv",
     ['-F,', '{ s += $4; n += NF } END { print s, n }'],
     ['-F,', '-lane', '$s += $F[3]; $n += @F; END { print "$s $n" }'], "csv"),
    ("split-o",
     ['{ n += split($0, a, "o") } END { print n }'],
     ['-lne', '$n += () = split /o/, $_, -1; END { print $n }'], "text"),
    ("re-line",
     ['/fo+ba[rz]/'],
     ['-ne', 'print if /fo+ba[rz]/'], "text"),
    ("re-field",
     ['$3 ~ /^[0-9]+x/ { n++ } END { print n }'],
     ['-lane', '$n++ if $F[2] =~ /^[0-9]+x/; END { print $n }'], "text"),
]

# A reference beside a workload: (label, shell command reading FILE).
REFERENCES = {"print": ("cat | wc -l", 'cat "$FILE" | wc -l')}

# ------------------------------------------------------------ data

def vocabulary(rnd):
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = set()
    while len(words) < 20000:
        w = "".join(rnd.choice(letters) for _ in range(rnd.randint(2, 10)))
        # perl reads these as NaN or Inf, AWK as 0.
        if not w.startswith(("nan", "inf")):
            words.add(w)
    words = sorted(words)
    # Words the regex workloads look for, some matching and some near misses.
    words += ["foobar", "fooobaz", "fobar", "foobaq", "fbar", "xfoooobarx"] * 20
    return words

def third_field(rnd):
    r = rnd.random()
    if r < 0.1:
        return "%dx%s" % (rnd.randint(0, 9999), rnd.choice("abc"))
    if r < 0.15:
        return "x%d" % rnd.randint(0, 99)
    return str(rnd.randint(0, 1000))

def line_fields(rnd, words):
    fields = []
    for _ in range(rnd.randint(3, 12)):
        fields.append(str(rnd.randint(0, 99999)) if rnd.random() < 0.4 else rnd.choice(words))
    fields[2] = third_field(rnd)
    if len(fields) > 3 and rnd.random() < 0.7:
        fields[3] = str(rnd.randint(0, 500))
    return fields

def generate(text_path, csv_path, size_mb):
    """Writes size_mb MB of blank-separated lines and a CSV variant of the
    same fields; the same size gives the same files (fixed seed)."""
    rnd = random.Random(42)
    words = vocabulary(rnd)
    limit = size_mb * 1000 * 1000
    written = 0
    with open(text_path + ".tmp", "w") as text, open(csv_path + ".tmp", "w") as csv:
        while written < limit:
            chunk_t, chunk_c = [], []
            for _ in range(10000):
                fields = line_fields(rnd, words)
                sep = " " if rnd.random() < 0.8 else rnd.choice(["  ", "\t", " \t "])
                lead = "" if rnd.random() < 0.95 else " "
                chunk_t.append(lead + sep.join(fields) + "\n")
                chunk_c.append(",".join(fields) + "\n")
            block = "".join(chunk_t)
            text.write(block)
            csv.write("".join(chunk_c))
            written += len(block)
    os.replace(text_path + ".tmp", text_path)
    os.replace(csv_path + ".tmp", csv_path)

def prepare_data(directory, size_mb):
    os.makedirs(directory, exist_ok=True)
    stem = os.path.join(directory, "v%d-%dMB" % (GENERATOR_VERSION, size_mb))
    paths = {"text": stem + ".txt", "csv": stem + ".csv"}
    if not all(os.path.exists(p) for p in paths.values()):
        print("generating %d MB of input in %s ..." % (size_mb, directory), file=sys.stderr)
        generate(paths["text"], paths["csv"], size_mb)
    return paths

# ------------------------------------------------------------ timing

def cpu_children():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime

def run_once(argv, input_path, out_path, env=None, shell=False):
    """Runs one program with its output in out_path; answers user+sys seconds."""
    stdin = open(input_path, "rb") if input_path else subprocess.DEVNULL
    with open(out_path, "wb") as out:
        before = cpu_children()
        r = subprocess.run(argv, stdin=stdin, stdout=out, stderr=subprocess.PIPE, env=env, shell=shell)
        spent = cpu_children() - before
    if input_path:
        stdin.close()
    if r.returncode != 0:
        sys.exit("%s failed (status %d): %s" % (argv if shell else argv[0], r.returncode,
                                                 r.stderr.decode(errors="replace")))
    return spent

def digest(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()

def best_of(repeat, argv, input_path, out_path, **kw):
    return min(run_once(argv, input_path, out_path, **kw) for _ in range(repeat))

# ------------------------------------------------------------ main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="tesk beside perl, user+sys seconds")
    ap.add_argument("--tesk", default=os.path.join(here, "..", "build", "release", "tesk"))
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--only", action="append", default=[], help="workload names, comma-separated")
    ap.add_argument("--size", type=int, default=50, help="input size in MB (default 50)")
    ap.add_argument("--data", default=os.path.join(tempfile.gettempdir(), "tesk-bench-data"))
    ap.add_argument("--list", action="store_true", help="list the workload names")
    args = ap.parse_args()
    if args.list:
        for w in WORKLOADS:
            print(w[0])
        return
    only = {n for item in args.only for n in item.split(",") if n}
    unknown = only - {w[0] for w in WORKLOADS}
    if unknown:
        sys.exit("unknown workload: %s" % ", ".join(sorted(unknown)))
    chosen = [w for w in WORKLOADS if not only or w[0] in only]
    perl = shutil.which("perl")
    if perl is None:
        sys.exit("perl is needed for the comparison")
    if not os.access(args.tesk, os.X_OK):
        sys.exit("no tesk at %s (give --tesk PATH)" % args.tesk)

    paths = prepare_data(args.data, args.size) if any(w[3] for w in chosen) else {}
    env = dict(os.environ, LC_ALL="C")
    print("%-14s %10s %10s %8s" % ("workload", "tesk s", "perl s", "ratio"))
    with tempfile.TemporaryDirectory() as tmp:
        out_t, out_p = os.path.join(tmp, "tesk.out"), os.path.join(tmp, "perl.out")
        for name, prog, perl_prog, data in chosen:
            infile = paths.get(data)
            t = best_of(args.repeat, [args.tesk] + prog, infile, out_t, env=env)
            p = best_of(args.repeat, [perl] + perl_prog, infile, out_p, env=env)
            note = "" if digest(out_t) == digest(out_p) else "  (outputs differ)"
            print("%-14s %10.3f %10.3f %8.2f%s" % (name, t, p, t / p if p > 0 else 0, note), flush=True)
            if name in REFERENCES:
                label, command = REFERENCES[name]
                r = best_of(args.repeat, command, None, os.path.join(tmp, "ref.out"),
                            env=dict(env, FILE=infile), shell=True)
                print("  %-12s %10.3f %10s %8.2f  (tesk / reference)" % (label, r, "", t / r if r > 0 else 0),
                      flush=True)

if __name__ == "__main__":
    main()
