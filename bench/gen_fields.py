#!/usr/bin/env python3
"""Writes a large whitespace-separated data file for the input benchmarks.

Usage: gen_fields.py OUTPUT [LINES]. Each line has 5 to 12 fields: words
and integers, separated by one or more blanks. The output is the same
for the same LINES (fixed seed), so runs compare like with like.
"""
import random, sys

def main():
    out = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 2_000_000
    rnd = random.Random(42)
    words = ["alpha", "beta", "gamma", "delta", "x", "yy", "zeta-long-word", "q"]
    with open(out, "w") as f:
        for _ in range(lines):
            n = rnd.randint(5, 12)
            fields = [str(rnd.randint(0, 99999)) if rnd.random() < 0.5 else rnd.choice(words) for _ in range(n)]
            fields[2] = str(rnd.randint(0, 1000))
            f.write((" " * rnd.randint(1, 2)).join(fields) + "\n")

if __name__ == "__main__":
    main()
