#!/bin/sh
# Runs the fuzz targets, each on one core, all at once:
#   tests/fuzz/run.sh [-t SECONDS] [TARGET...]
# SECONDS is how long each target runs (default 10); the targets are
# regex, parse, printf and program (default: all). The fuzz build is
# build/fuzz (clang, -DTESK_FUZZ=ON), configured and built when needed.
# Each target starts from its seed corpus (tests/fuzz/corpus/TARGET) and
# the inputs earlier runs added (build/fuzz/corpus/TARGET), with the AWK
# token dictionary. A finding is written to build/fuzz/findings/; the
# script then shows the end of that target's log and exits 1.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=10
if [ "$1" = "-t" ]; then
	seconds=$2
	shift 2
fi
targets=${*:-regex parse printf program}
build="$root/build/fuzz"

"$root/scripts/setup.sh" fuzz
if [ ! -f "$build/build.ninja" ]; then
	CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_FUZZ=ON >/dev/null
fi
# shellcheck disable=SC2046
ninja -C "$build" $(for target in $targets; do echo "fuzz_$target"; done) >/dev/null

mkdir -p "$build/findings" "$build/logs"
# A run ends at the time limit; a leak or a sanitizer report is a finding.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1"
export LC_ALL=C.UTF-8
pids=""
for target in $targets; do
	mkdir -p "$build/corpus/$target"
	timeout=25
	[ "$target" = program ] && timeout=30
	"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
		-max_len=4096 -close_fd_mask=1 -print_final_stats=1 -dict="$root/tests/fuzz/awk.dict" \
		-artifact_prefix="$build/findings/$target-" \
		"$build/corpus/$target" "$root/tests/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1 &
	pids="$pids $!:$target"
done

status=0
for entry in $pids; do
	pid=${entry%%:*}
	target=${entry#*:}
	if wait "$pid"; then
		summary=$(grep -E '^#[0-9]+.*(DONE|pulse)' "$build/logs/$target.log" | tail -n 1)
		echo "fuzz $target: ${summary:-no summary}"
	else
		echo "fuzz $target: FINDING (log $build/logs/$target.log)"
		tail -n 40 "$build/logs/$target.log"
		status=1
	fi
done
exit $status
