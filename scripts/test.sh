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

cmake --build build-asan -j "$jobs"

# Every source's naming and bug-pattern rules (.clang-tidy files), over the translation units these
# two builds compile; any finding fails the run. It runs after the build, not beside it: on eight
# cores the two side by side took longer and a fifth more CPU time than one after the other.
FUZZ_BUILD=build-fuzz TIDY_JOBS=$jobs bash scripts/tidy.sh build-asan

# The tests spend most of their time in the kernel (files, syncs, child processes, the sanitizers'
# shadow memory); past four at once they contend for it rather than run sooner: on eight cores,
# eight at once took as long as four and twice the CPU time.
ctest --test-dir build-asan --output-on-failure -j "$((jobs < 4 ? jobs : 4))" --timeout 900

cmake --build build-fuzz -j "$jobs"
bash scripts/run-fuzzers.sh build-fuzz "${FUZZ_SECONDS:-30}"
