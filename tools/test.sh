#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the plain build with warnings as errors,
# then the same tests under the address and undefined-behaviour sanitizers and under the
# thread sanitizer, then the Windows DLLs (32 and 64 bit, cross-built with mingw-w64) with their tests run under Wine,
# then the plug-in in real hosts (Ardour 7), then a fuzz target. Each stage ends with its
# test count.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
# Tests of real hosts fail, rather than skip, when their host is missing.
export MOLTREVANIC_REQUIRE_HOSTS=1

# run_tests DIR [CTEST OPTION...]: runs a build folder's tests, fails when it finds none, and
# keeps the count for the closing summary.
counts=()
run_tests() {
  local dir=$1 log
  shift
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@") | tee "$log"
  counts+=("$(printf '%-12s %-12s %s tests' "$dir" "$*" "$(grep -oE 'failed out of [0-9]+' "$log" | grep -oE '[0-9]+$')")")
  rm -f "$log"
}

# run_suite DIR [CMAKE OPTION...]: configures, builds and tests one folder; the real-host
# tests have a stage of their own. The options every stage relies on are set each time, so
# whatever configured the folder before (tools/demo.sh turns the tests off) does not change
# what is tested.
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DMOLTREVANIC_TESTS=ON -DMOLTREVANIC_SANITIZE= "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  run_tests "$dir" -LE hosts
}

echo "== build and tests"
run_suite build -DMOLTREVANIC_WERROR=ON
echo "== address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DMOLTREVANIC_WERROR=ON -DMOLTREVANIC_SANITIZE=address,undefined
echo "== thread sanitizer"
TSAN_OPTIONS=halt_on_error=1 run_suite build-tsan -DMOLTREVANIC_WERROR=ON -DMOLTREVANIC_SANITIZE=thread
echo "== 32-bit Windows, tests under Wine"
run_suite build-win32 -DMOLTREVANIC_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake"
echo "== 64-bit Windows, tests under Wine"
run_suite build-win64 -DMOLTREVANIC_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-x86_64.cmake"
echo "== real hosts: Ardour 7's plug-in scanner, a headless Ardour session and the editor in Ardour's window"
run_tests build -L hosts
# The host-call fuzz target, built with clang for libFuzzer under the address and
# undefined-behaviour sanitizers, runs a fixed number of inputs from tests/fuzz/corpus; the
# README says how to fuzz for longer.
echo "== fuzz target under the address and undefined-behaviour sanitizers (clang, libFuzzer)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMOLTREVANIC_WERROR=ON -DMOLTREVANIC_TESTS=ON \
  -DMOLTREVANIC_SANITIZE=address,undefined -DMOLTREVANIC_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
run_tests build-fuzz

echo "== tests per stage"
printf '%s\n' "${counts[@]}"
