#!/bin/sh
# Input benchmarks: record reading and field splitting, side by side with
# perl on the same generated file. Usage: bench/input.sh BUILD_DIR [LINES]
# Workloads: the sum of field 3, a print-$1 filter, and counting NF.
set -e
build=${1:?usage: bench/input.sh BUILD_DIR [LINES]}
lines=${2:-2000000}
here=$(dirname "$0")
data=${TMPDIR:-/tmp}/tesk_bench_fields.txt
[ -s "$data" ] || python3 "$here/gen_fields.py" "$data" "$lines"

run() {
	label=$1
	shift
	start=$(date +%s.%N)
	"$@" < "$data" > /dev/null
	end=$(date +%s.%N)
	printf '%-10s %-6s %6.2fs\n' "$label" "$tool" "$(echo "$end - $start" | bc)"
}

tool=tesk; run field-sum "$build/tesk" '{ s += $3 } END { print s }'
tool=perl; run field-sum perl -lane '$s += $F[2]; END { print $s }'
tool=tesk; run print-1 "$build/tesk" '{ print $1 }'
tool=perl; run print-1 perl -lane 'print $F[0]'
tool=tesk; run nf-count "$build/tesk" '{ n += NF } END { print n }'
tool=perl; run nf-count perl -lane '$n += @F; END { print $n }'
