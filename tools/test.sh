#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the plain build with warnings as errors,
# then the same tests under the address and undefined-behaviour sanitizers and under the
# thread sanitizer, then the Windows DLLs (32 and 64 bit, cross-built with mingw-w64) with their tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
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

# ---- Fuzz stage (self-contained): the host-call fuzz target, built with clang for libFuzzer
# under the address and undefined-behaviour sanitizers, runs a fixed number of inputs from
# tests/fuzz/corpus; the README says how to fuzz for longer.
echo "== fuzz target under the address and undefined-behaviour sanitizers (clang, libFuzzer)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMOLTREVANIC_WERROR=ON \
  -DMOLTREVANIC_SANITIZE=address,undefined -DMOLTREVANIC_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
(cd build-fuzz && ctest --output-on-failure)
