#!/bin/sh
# Builds tesk and runs the word-frequency example on the sample text.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
"$root/build/release/tesk" -f "$root/examples/wordfreq.awk" "$root/examples/sample.txt"
