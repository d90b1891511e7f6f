#!/usr/bin/env bash
# Builds the program alone, quickly, into build/: installs what building it
# needs and is missing (CMake, a C++ compiler, libcups2-dev, libpaper-dev,
# from Debian's packages), configures a fresh build directory without the tests, and builds
# the `zorvel` target only. The tests and benchmarks are built by
# tests/run_all.sh. Then: build/zorvel, or `cmake --install build`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-missing.sh cmake g++ libcups2-dev libpaper-dev

configure=(-S . -B build)
# A fresh build directory gets no tests; one that has them keeps them.
[[ -f build/CMakeCache.txt ]] || configure+=(-DZORVEL_BUILD_TESTS=OFF)
cmake "${configure[@]}"
cmake --build build -j"$(nproc)" --target zorvel
