#!/bin/sh
# Installs what the build needs when it is missing: a C++ compiler, CMake,
# Ninja, bison and GoogleTest (Debian packages). "setup.sh fuzz" also
# installs what the fuzz build needs: clang and its libFuzzer runtime.
set -e
missing=""
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v ninja >/dev/null 2>&1 || missing="$missing ninja-build"
command -v bison >/dev/null 2>&1 || missing="$missing bison"
command -v python3 >/dev/null 2>&1 || missing="$missing python3"
[ -f /usr/src/googletest/googletest/CMakeLists.txt ] || missing="$missing libgtest-dev"
if [ "$1" = fuzz ]; then
	if ! command -v clang++ >/dev/null 2>&1; then
		missing="$missing clang libclang-rt-14-dev"
	else
		runtime="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"
		[ -f "$runtime" ] || missing="$missing libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
	fi
fi
if [ -n "$missing" ]; then
	echo "setup: installing$missing"
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -qq </dev/null
	# shellcheck disable=SC2086
	apt-get install -y -qq $missing </dev/null >/dev/null
fi
