#!/usr/bin/env bash
# Installs what the tests need and is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v gs >/dev/null 2>&1 || missing+=(ghostscript)
if ((${#missing[@]})); then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

cmake -S . -B build
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
