#!/usr/bin/env bash
# Runs clang-tidy (the .clang-tidy files: naming and bug patterns) over every C++ source of ours, in
# the translation units a clang build compiles (a library's sources in batches, see
# vantrel_unity_build), each once; any finding fails the run.
# Usage: scripts/tidy.sh [build-dir] [path-regex]
#   build-dir: a clang build folder (default build-tidy), configured here when it has no compile
#   database yet; it need not be built, and may lie outside the source tree (each unit is checked
#   with its sources' .clang-tidy settings, not those found above the build folder). FUZZ_BUILD
#   names the fuzz configuration whose database holds the fuzz targets (default <build-dir>/fuzz,
#   configured here when missing). TIDY_JOBS: parallel runs, default all cores. TIDY_STEP=prepare
#   only configures and runs moc; TIDY_STEP=check only checks (a build may run beside it once the
#   preparation is done).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tidy}
filter=${2:-.}
fuzz_build=${FUZZ_BUILD:-$build/fuzz}
jobs=${TIDY_JOBS:-$(nproc)}
step=${TIDY_STEP:-all}
# clang-tidy 22 leaves the code of system headers (the standard library's, Qt's, GoogleTest's)
# unvisited: most of what an older one spends on a test file.
tidy=clang-tidy-22

prepare() {
  if [ ! -f "$build/compile_commands.json" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      -DVANTREL_GUI=ON -DVANTREL_TESTS=ON -DVANTREL_BENCH=ON >/dev/null
  fi
  if [ ! -f "$fuzz_build/compile_commands.json" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVANTREL_FUZZ=ON >/dev/null
  fi
  # The program's sources include what moc generates: each target's moc run is made by its own
  # command, not through the build's rules, which would build every library the target links first.
  # A build that runs later finds them up to date.
  find "$build" -path '*_autogen.dir/AutogenInfo.json' -print0 |
    xargs -0 -r -P "$jobs" -I{} cmake -E cmake_autogen {} Debug >/dev/null
}
if [ "$step" != check ]; then prepare; fi
if [ "$step" = prepare ]; then exit 0; fi

# Every source of ours (not the build folders' generated files) in one translation unit each; see
# tidy_units.py for how they are chosen and batched.
exec python3 scripts/tidy_units.py "$build" "$fuzz_build" "$filter" "$jobs" "$tidy"
