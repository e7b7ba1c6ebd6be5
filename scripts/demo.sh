#!/usr/bin/env bash
# Fresh Debian 12 machine -> the program running on the simulated Velk display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
echo "The tray program is not built yet; build/bin holds what exists so far." >&2
