#!/bin/sh
# Builds and runs the whole test suite twice: an optimised build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
status=0
for variant in release asan; do
	dir="$root/build/$variant"
	if [ "$variant" = asan ]; then
		options="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_SANITIZE=ON"
	else
		options="-DCMAKE_BUILD_TYPE=Release"
	fi
	# shellcheck disable=SC2086
	"$root/scripts/build.sh" "$dir" $options
	echo "== $variant tests"
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$dir" --output-on-failure -j "$jobs" </dev/null || status=1
done
exit $status
