#!/bin/sh
# Builds and runs the whole test suite twice: an optimised build, in
# which every compiler warning is an error, and a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, with the leak check on.
# Then runs each fuzz target for a few seconds from its corpus
# (tests/fuzz/run.sh), so that a regression they catch fails here too.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
status=0
for variant in release asan; do
	dir="$root/build/$variant"
	if [ "$variant" = asan ]; then
		options="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_SANITIZE=ON"
	else
		options="-DCMAKE_BUILD_TYPE=Release -DTESK_WERROR=ON"
	fi
	# shellcheck disable=SC2086
	"$root/scripts/build.sh" "$dir" $options
	echo "== $variant tests"
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs" </dev/null || status=1
done
echo "== fuzz targets"
"$root/tests/fuzz/run.sh" -t 10 </dev/null || status=1
exit $status
