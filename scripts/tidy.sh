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

# Our sources only: not the build folders' generated files.
root=$(pwd)
mapfile -t files < <(python3 - "$build/compile_commands.json" "$root" "$filter" <<'PY'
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
)
echo "clang-tidy over ${#files[@]} files"
# -quiet keeps the output to the findings themselves; run-clang-tidy exits non-zero on any.
run-clang-tidy -p "$build" -j "$jobs" -quiet "${files[@]}" > "$build/tidy.log" 2>&1 || {
  grep -E 'warning:|error:' -A3 "$build/tidy.log" | grep -v '^clang-tidy-' | head -n 200
  echo "clang-tidy: findings above (full log: $build/tidy.log)"
  exit 1
}
echo "clang-tidy: no findings"
