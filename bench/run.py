#!/usr/bin/env python3
"""Times tesk on a few interpreter workloads, each beside the same work
done by perl, and prints one line per workload: name, tesk seconds, perl
seconds and their ratio. Output of the programs is discarded; both must
print the same text for the pair to count.

Usage: bench/run.py [--tesk PATH] [--repeat N]
"""
import argparse, os, shutil, subprocess, sys, time

WORKLOADS = [
    ("arith-20M",
     'BEGIN { s = 0; for (i = 0; i < 20000000; i++) s += i * 2 % 7; print s }',
     '$s = 0; for ($i = 0; $i < 20000000; $i++) { $s += $i * 2 % 7 } print "$s\\n";'),
    ("calls-5M",
     'function f(x) { return x + 1 } BEGIN { for (i = 0; i < 5000000; i++) s = f(s); print s }',
     'sub f { return $_[0] + 1 } $s = 0; for ($i = 0; $i < 5000000; $i++) { $s = f($s) } print "$s\\n";'),
    ("array-int-3M",
     'BEGIN { for (i = 0; i < 3000000; i++) a[i] = i; for (i = 0; i < 3000000; i++) s += a[i]; print s }',
     'my %a; for ($i = 0; $i < 3000000; $i++) { $a{$i} = $i } for ($i = 0; $i < 3000000; $i++) { $s += $a{$i} } print "$s\\n";'),
    ("append-200k",
     'BEGIN { for (i = 0; i < 200000; i++) s = s "ab"; print s }',
     '$s = ""; for ($i = 0; $i < 200000; $i++) { $s = $s . "ab" } print "$s\\n";'),
]

def timed(argv, repeat):
    best, out = None, None
    for _ in range(repeat):
        start = time.perf_counter()
        r = subprocess.run(argv, capture_output=True)
        elapsed = time.perf_counter() - start
        if r.returncode != 0:
            sys.exit("%s failed (status %d): %s" % (argv[0], r.returncode, r.stderr.decode(errors="replace")))
        out = r.stdout
        best = elapsed if best is None else min(best, elapsed)
    return best, out

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--tesk", default=os.path.join(here, "..", "build", "release", "tesk"))
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    perl = shutil.which("perl")
    if perl is None:
        sys.exit("perl is needed for the comparison")
    print("%-14s %10s %10s %8s" % ("workload", "tesk s", "perl s", "ratio"))
    for name, prog, perl_prog in WORKLOADS:
        t, out_t = timed([args.tesk, prog], args.repeat)
        p, out_p = timed([perl, "-e", perl_prog], args.repeat)
        note = "" if out_t == out_p else "  (outputs differ)"
        print("%-14s %10.3f %10.3f %8.2f%s" % (name, t, p, t / p if p > 0 else 0, note))

if __name__ == "__main__":
    main()
