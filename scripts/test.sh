#!/usr/bin/env bash
# Fresh Debian 12 machine -> whole test suite: installs what is missing, builds
# and runs every test, then builds again with clang under AddressSanitizer +
# UndefinedBehaviorSanitizer (with the fuzz targets) and runs the suite again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)

echo "== code style (.clang-format)"
git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 900)

echo "== sanitizer build (address, undefined) with fuzz targets"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLTK_SANITIZE=ON -DLTK_FUZZ=ON
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_odr_violation=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900)
