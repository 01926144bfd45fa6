#!/usr/bin/env bash
# Installs the dependencies, builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs every
# test through ctest, then builds the libFuzzer targets with clang and runs each for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# Leak checking stays off here for the Qt program's tests; the libraries' tests turn it back on
# themselves (LSAN_OPTIONS set by vantrel_add_gtest_folder, with tests/lsan.supp for system libraries).
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Every C++ file keeps the house style (.clang-format); a file that differs fails the run.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Both builds are clang's and fail on any warning, with shadowing, narrowing, sign changes and
# non-ISO code warned of too (VANTREL_STRICT); the benchmark drivers are built here for that check
# only. lld links the many test programs in a fraction of the default linker's time.
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON \
  -DVANTREL_BENCH=ON -DVANTREL_STRICT=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON \
  -DVANTREL_STRICT=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld

# Every source's naming and bug-pattern rules (.clang-tidy files), over the translation units these
# two builds compile; any finding fails the run. clang-tidy runs beside the sanitized build, on half
# the cores, and the run waits for it before the tests.
export FUZZ_BUILD=build-fuzz
TIDY_STEP=prepare bash scripts/tidy.sh build-asan
tidy_log=$(mktemp)
TIDY_STEP=check TIDY_JOBS=$(((jobs + 1) / 2)) bash scripts/tidy.sh build-asan >"$tidy_log" 2>&1 &
tidy=$!
trap 'kill "$tidy" 2>/dev/null || true; rm -f "$tidy_log"' EXIT
cmake --build build-asan -j "$jobs"
tidy_status=0
wait "$tidy" || tidy_status=$?
cat "$tidy_log"
if [ "$tidy_status" -ne 0 ]; then exit "$tidy_status"; fi
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

cmake --build build-fuzz -j "$jobs"
bash scripts/run-fuzzers.sh build-fuzz "${FUZZ_SECONDS:-30}"
