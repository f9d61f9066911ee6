#!/usr/bin/env bash
# Builds the plug-in and plays it in the project's own host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DMOLTREVANIC_TESTS=OFF >/dev/null
cmake --build build --target moltrevanic moltrevanic-host
build/host/moltrevanic-host --demo build/moltrevanic.so
