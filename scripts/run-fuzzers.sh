#!/usr/bin/env bash
# Runs every fuzz_* target of a fuzz build for the given number of seconds, with its seed corpus
# (fuzz/<area>/corpus/<target>/ when present). Any crash, leak-free timeout or sanitizer report fails.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=detect_leaks=0
status=0
count=0
for target in "$build"/bin/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  for seed in fuzz/*/corpus/"$name"; do
    [ -d "$seed" ] && cp -r "$seed"/. "$work"/
  done
  echo "== $name (${seconds}s)"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
       -print_final_stats=0 "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "FUZZ FAILED: $name"
    status=1
  else
    tail -n 1 "$work.log"
  fi
  count=$((count + 1))
  rm -rf "$work" "$work.log"
done
echo "fuzz targets run: $count"
exit $status
