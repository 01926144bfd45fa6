#!/usr/bin/env bash
# Runs clang-tidy (the .clang-tidy files: naming and bug patterns) over every C++ source of ours, in
# the translation units the build compiles (a library's sources in batches, see vantrel_unity_build),
# each once; any finding fails the run.
# Usage: scripts/tidy.sh [build-dir] [path-regex]   (TIDY_JOBS: parallel runs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tidy}
filter=${2:-.}
jobs=${TIDY_JOBS:-$(nproc)}

# What moc generates and the precompiled headers are all that the checks need built, not the
# libraries and programs the build's own rules would make first: each is made by its own command.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DVANTREL_GUI=ON -DVANTREL_TESTS=ON -DVANTREL_BENCH=ON >/dev/null
find "$build" -path '*_autogen.dir/AutogenInfo.json' -print0 |
  xargs -0 -r -P "$jobs" -I{} cmake -E cmake_autogen {} Debug >/dev/null
mapfile -t headers < <(ninja -C "$build" -t targets all | grep -oE '^[^:]+cmake_pch\.hxx\.pch' | sort -u)
for header in "${headers[@]}"; do
  (cd "$build" && eval "$(ninja -t commands "$header" | tail -n 1)")
done

# The fuzz targets build only in a fuzz configuration: a second database, configured, never built.
CC=clang CXX=clang++ cmake -S . -B "$build/fuzz" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVANTREL_FUZZ=ON >/dev/null

# One database of the translation units to check: our sources only (not the build folders' generated
# files), a batch of sources for the sources it holds, and each source in one unit only (a plain
# build of a library for the tests compiles the same units again).
root=$(pwd)
select_units() {
  python3 - "$build" "$root" "$filter" <<'PY'
import json, os, re, sys
build, root, pattern = sys.argv[1], sys.argv[2] + "/", re.compile(sys.argv[3])
build_path = os.path.abspath(build) + "/"
include = re.compile(r'^#include "([^"]+)"', re.M)

def ours(path):
    rel = path[len(root):] if path.startswith(root) else None
    return rel is not None and not path.startswith(build_path) and not rel.startswith("build") and "_autogen" not in rel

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
        chosen.append(entry)
    return chosen

main = units(build + "/compile_commands.json", lambda rel: not rel.startswith("fuzz/") and pattern.search(rel))
fuzz = units(build + "/fuzz/compile_commands.json", lambda rel: rel.startswith("fuzz/") and pattern.search(rel))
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
status=0
run-clang-tidy -p "$build/tidy-db" -j "$jobs" -quiet -header-filter="$header_filter" >> "$build/tidy.log" 2>&1 || status=1
if [ "$status" -ne 0 ]; then
  sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E 'warning:|error:' -A3 | grep -v '^clang-tidy-' | head -n 200
  echo "clang-tidy: findings above (full log: $build/tidy.log)"
  exit 1
fi
echo "clang-tidy: no findings"
