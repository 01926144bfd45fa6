#!/usr/bin/env bash
# Runs clang-tidy (the .clang-tidy files: naming and bug patterns) over every C++ source of ours, in
# the translation units a clang build compiles (a library's sources in batches, see
# vantrel_unity_build), each once; any finding fails the run.
# Usage: scripts/tidy.sh [build-dir] [path-regex]
#   build-dir: a clang build folder (default build-tidy), configured here when it has no compile
#   database yet; it need not be built. FUZZ_BUILD names the fuzz configuration whose database holds
#   the fuzz targets (default <build-dir>/fuzz, configured here when missing). TIDY_JOBS: parallel
#   runs, default all cores. TIDY_STEP=prepare only configures and runs moc; TIDY_STEP=check only
#   checks (a build may run beside it once the preparation is done).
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
run_tidy=run-clang-tidy-22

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

# One database of the translation units to check: our sources only (not the build folders' generated
# files), a batch of sources for the sources it holds, and each source in one unit only (a plain
# build of a library for the tests compiles the same units again). The build's precompiled headers
# are left out: they are the compiler's, not clang-tidy's, and every source includes what it uses.
root=$(pwd)
select_units() {
  python3 - "$build" "$fuzz_build" "$root" "$filter" <<'PY'
import json, os, re, shlex, sys
build, fuzz_build, root, pattern = sys.argv[1], sys.argv[2], sys.argv[3] + "/", re.compile(sys.argv[4])
build_paths = [os.path.abspath(b) + "/" for b in (build, fuzz_build)]
include = re.compile(r'^#include "([^"]+)"', re.M)
precompiled = re.compile(r'-Winvalid-pch|-Xclang -include-pch -Xclang \S+|-Xclang -include -Xclang \S+cmake_pch\.hxx')

def ours(path):
    rel = path[len(root):] if path.startswith(root) else None
    return (rel is not None and not any(path.startswith(b) for b in build_paths) and not rel.startswith("build")
            and "_autogen" not in rel)

def units(database, keep):
    chosen, seen = [], set()
    for entry in json.load(open(database)):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        sources = [path]
        if "/Unity/unity_" in path:
            sources = [os.path.normpath(s) for s in include.findall(open(path).read())]
        sources = [s for s in sources if ours(s) and keep(s[len(root):])]
        if not sources or all(s in seen for s in sources):
            continue
        seen.update(sources)
        if "command" in entry:
            entry["command"] = precompiled.sub("", entry["command"])
        else:
            entry["command"] = precompiled.sub("", shlex.join(entry.pop("arguments")))
        chosen.append(entry)
    return chosen

main = units(build + "/compile_commands.json", lambda rel: not rel.startswith("fuzz/") and pattern.search(rel))
fuzz = units(fuzz_build + "/compile_commands.json", lambda rel: rel.startswith("fuzz/") and pattern.search(rel))
os.makedirs(build + "/tidy-db", exist_ok=True)
json.dump(main + fuzz, open(build + "/tidy-db/compile_commands.json", "w"), indent=1)
print(len(main + fuzz))
PY
}
units=$(select_units)
echo "clang-tidy over $units translation units"
: > "$build/tidy.log"
if [ "$units" -eq 0 ]; then
  echo "clang-tidy: no findings"
  exit 0
fi
# Findings in our headers and in the sources a batch holds count; -quiet keeps the output to the
# findings themselves; run-clang-tidy exits non-zero on any.
root_pattern=$(printf '%s' "$root" | sed 's/[].[^$*+?(){}|\\]/\\&/g')
header_filter="^$root_pattern/(bench|bw64|chunk_walk|fuzz|legacy_conversion|norvelle|output_commit|sample_shuffle|talvorn|tests|vantrel)/.*\\.(h|cpp)\$"
# The compilers' own warnings come with the build flags; libstdc++ 12 calls a function it deprecated
# itself (std::stable_sort's temporary buffer), which clang-tidy 22 reports from inside that header.
# Our own uses of deprecated functions fail the build itself.
status=0
"$run_tidy" -clang-tidy-binary "$(command -v "$tidy")" -p "$build/tidy-db" -j "$jobs" -quiet \
  -header-filter="$header_filter" -extra-arg=-Wno-deprecated-declarations >> "$build/tidy.log" 2>&1 || status=1
if [ "$status" -ne 0 ]; then
  sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E 'warning:|error:' -A3 | grep -v '^clang-tidy-' | head -n 200
  echo "clang-tidy: findings above (full log: $build/tidy.log)"
  exit 1
fi
echo "clang-tidy: no findings"
