#!/usr/bin/env bash
# Runs clang-tidy (the .clang-tidy files: naming and bug patterns) over every C++ source of ours in a
# clang compile database; any finding fails the run.
# Usage: scripts/tidy.sh [build-dir] [path-regex]   (TIDY_JOBS: parallel runs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tidy}
filter=${2:-.}
jobs=${TIDY_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DVANTREL_GUI=ON -DVANTREL_TESTS=ON -DVANTREL_BENCH=ON >/dev/null
# The program's sources include what moc and rcc generate; nothing else needs building.
mapfile -t generated < <(ninja -C "$build" -t targets all | grep -oE '^[^:]+_autogen: phony' | cut -d: -f1 | sort -u)
if [ "${#generated[@]}" -gt 0 ]; then ninja -C "$build" "${generated[@]}" >/dev/null; fi

# The fuzz targets build only in a fuzz configuration: a second database, configured, never built.
CC=clang CXX=clang++ cmake -S . -B "$build/fuzz" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVANTREL_FUZZ=ON >/dev/null

# Our sources only: not the build folders' generated files.
root=$(pwd)
list_files() {
  python3 - "$1/compile_commands.json" "$root" "$2" <<'PY'
import json, os, re, sys
entries, root, pattern = json.load(open(sys.argv[1])), sys.argv[2] + "/", re.compile(sys.argv[3])
seen = set()
for entry in entries:
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = path[len(root):] if path.startswith(root) else None
    if rel is None or rel.startswith("build") or "_autogen" in rel or rel in seen or not pattern.search(rel):
        continue
    seen.add(rel)
    print(path)
PY
}
mapfile -t files < <(list_files "$build" "$filter" | grep -v "^$root/fuzz/")
mapfile -t fuzz_files < <(list_files "$build/fuzz" "$filter" | grep "^$root/fuzz/" || true)
echo "clang-tidy over $((${#files[@]} + ${#fuzz_files[@]})) files"
# -quiet keeps the output to the findings themselves; run-clang-tidy exits non-zero on any.
status=0
: > "$build/tidy.log"
# (run-clang-tidy given no files would check the whole database)
if [ "${#files[@]}" -gt 0 ]; then
  run-clang-tidy -p "$build" -j "$jobs" -quiet "${files[@]}" >> "$build/tidy.log" 2>&1 || status=1
fi
if [ "${#fuzz_files[@]}" -gt 0 ]; then
  run-clang-tidy -p "$build/fuzz" -j "$jobs" -quiet "${fuzz_files[@]}" >> "$build/tidy.log" 2>&1 || status=1
fi
if [ "$status" -ne 0 ]; then
  sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E 'warning:|error:' -A3 | grep -v '^clang-tidy-' | head -n 200
  echo "clang-tidy: findings above (full log: $build/tidy.log)"
  exit 1
fi
echo "clang-tidy: no findings"
