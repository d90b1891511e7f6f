#!/usr/bin/env bash
# Installs what the tests need and is missing, builds, and runs every test:
# the test suite, the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzzer for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."

# Seconds each fuzzer runs here; set FUZZ_SECONDS=0 to skip the fuzzers.
fuzz_seconds="${FUZZ_SECONDS:-60}"
jobs="$(nproc)"

# What building and testing need, from Debian's packages: the compiler and
# CMake, the CUPS client library, libpaper (the host's paper size),
# GoogleTest, Ghostscript, a CUPS daemon with its tools and filters (the
# printing tests start a private one; the job-structure tests run CUPS's own
# page filter, pstops, from cups-core-drivers, and psutils), clang 14 with its
# sanitizer and fuzzer runtime. Installed when missing (as root).
bash tools/install-missing.sh cmake g++ libcups2-dev libgtest-dev libgmock-dev \
  ghostscript cups-daemon cups-client cups-filters cups-core-drivers psutils libpaper-dev \
  clang-14 libclang-rt-14-dev

# How many tests a CTest run passed, from its summary line.
passed_in() { sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$1" | tail -n 1; }

cmake -S . -B build -DZORVEL_BUILD_TESTS=ON -DZORVEL_BUILD_BENCHMARKS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" | tee build/ctest.log
passed=$(passed_in build/ctest.log)

# The whole suite again, with every memory error and undefined behaviour fatal.
cmake -S . -B build-asan -DZORVEL_BUILD_TESTS=ON -DZORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" | tee build-asan/ctest.log
passed=$((passed + $(passed_in build-asan/ctest.log)))

# Each fuzzer, on its seed corpus; what it finds goes to a scratch corpus so
# the seeds in the repository stay as they are.
if ((fuzz_seconds > 0)); then
  cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14
  cmake --build build-fuzz -j"$jobs"
  status=0
  pids=()
  for harness in fuzz_body fuzz_source fuzz_options fuzz_paths fuzz_parts; do
    work="$PWD/build-fuzz/corpus/$harness"
    mkdir -p "$work"
    "build-fuzz/$harness" -max_total_time="$fuzz_seconds" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="$PWD/build-fuzz/$harness-" "$work" "$PWD/fuzz/corpus/$harness" \
      >"build-fuzz/$harness.log" 2>&1 &
    pids+=($!)
    # Run as many at once as there are cores.
    if ((${#pids[@]} >= jobs)); then
      wait "${pids[0]}" || status=1
      pids=("${pids[@]:1}")
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  for harness in fuzz_body fuzz_source fuzz_options fuzz_paths fuzz_parts; do
    echo "== $harness: $(grep -E 'stat::number_of_executed_units' "build-fuzz/$harness.log" || true)"
  done
  if ((status != 0)); then
    for harness in fuzz_body fuzz_source fuzz_options fuzz_paths fuzz_parts; do
      if grep -qE 'ERROR|invariant broken|runtime error' "build-fuzz/$harness.log"; then
        echo "== $harness failed:"
        tail -n 60 "build-fuzz/$harness.log"
      fi
    done
    exit 1
  fi
  passed=$((passed + 5))
fi

# Every suite and fuzzer above passed, or the script has stopped already.
echo "all suites: $passed passed, 0 failed"
