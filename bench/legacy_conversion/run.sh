#!/usr/bin/env bash
# SplitWave and CombineWave on a 1 GiB 24-bit stereo WAV file, against sox and cat of the same
# bytes, in one hyperfine run; prints time ratios and peak memory. Then runs every other
# bench/legacy_conversion/run_*.sh with the same arguments (the AIFF and other converters' cases).
#   bench/legacy_conversion/run.sh [build-dir] [size-MiB]
# Targets: within 1.5 x cat, faster than sox, peak memory under 16 MiB whatever the size.
set -euo pipefail
cd "$(dirname "$0")/../.."
driver_target=wave_bench_driver
source bench/legacy_conversion/bench_common.sh
src="$work/in.wav"

# A canonical header for 24-bit stereo at 48 kHz, then sample bytes from /dev/urandom.
frames=$(( mib * 1024 * 1024 / 6 ))
python3 - "$src" "$frames" <<'PY'
import struct, sys
path, frames = sys.argv[1], int(sys.argv[2])
data = frames * 6
fmt = struct.pack('<HHIIHH', 1, 2, 48000, 48000 * 6, 6, 24)
with open(path, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 24 + 8 + data) + b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt
            + b'data' + struct.pack('<I', data))
PY
head -c $(( frames * 6 )) /dev/urandom >> "$src"
# The mono pair for the combine cases, made once by the splitter.
"$driver" split "$src" "$work/left.wav" "$work/right.wav"
cat "$src" "$work/left.wav" "$work/right.wav" >/dev/null  # warm the page cache

json="$work/times.json"
# Each run starts with no dirty pages left by the one before (sync is not timed).
hyperfine --warmup 1 --runs 3 --prepare sync --style basic --export-json "$json" \
  -n cat_split "cat '$src' > '$work/cat.out'" \
  -n sox_split "sox -D '$src' '$work/sl.wav' remix 1 && sox -D '$src' '$work/sr.wav' remix 2" \
  -n split "'$driver' split '$src' '$work/l.wav' '$work/r.wav'" \
  -n cat_combine "cat '$work/left.wav' '$work/right.wav' > '$work/cat.out'" \
  -n sox_combine "sox -D -M '$work/left.wav' '$work/right.wav' '$work/sc.wav'" \
  -n combine "'$driver' combine '$work/c.wav' '$work/left.wav' '$work/right.wav'"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
split_kib=$(peak "$driver" split "$src" "$work/l.wav" "$work/r.wav")
combine_kib=$(peak "$driver" combine "$work/c.wav" "$work/left.wav" "$work/right.wav")
sox_kib=$(peak sox -D -M "$work/left.wav" "$work/right.wav" "$work/sc.wav")
cmp -s "$work/c.wav" "$src" && echo "combine of the split pair: bytes of the source" || echo "note: combined file differs from the source (bext chunk added)"

python3 - "$json" "$split_kib" "$combine_kib" "$sox_kib" "$mib" <<'PY'
import json, sys
runs = {r['command']: r['mean'] for r in json.load(open(sys.argv[1]))['results']}
split_kib, combine_kib, sox_kib, mib = (int(x) for x in sys.argv[2:6])
print()
print(f"WAV cases on {mib} MiB of 24-bit stereo")
print(f"{'case':<14}{'mean s':>9}{'x cat':>8}{'x sox':>8}")
for name in ('split', 'combine'):
    t = runs[name]
    print(f"{name:<14}{t:>9.3f}{t / runs['cat_' + name]:>8.2f}{t / runs['sox_' + name]:>8.2f}")
for name in ('cat_split', 'sox_split', 'cat_combine', 'sox_combine'):
    print(f"{name:<14}{runs[name]:>9.3f}")
print()
print(f"peak memory: split {split_kib / 1024:.1f} MiB, combine {combine_kib / 1024:.1f} MiB, sox combine {sox_kib / 1024:.1f} MiB")
ok = all(runs[n] <= 1.5 * runs['cat_' + n] and runs[n] < runs['sox_' + n] for n in ('split', 'combine')) \
    and max(split_kib, combine_kib) < 16 * 1024
print("targets (1.5 x cat, faster than sox, under 16 MiB):", "met" if ok else "NOT met")
PY

# The other converters' cases.
for script in bench/legacy_conversion/run_*.sh; do
  [ -f "$script" ] || continue
  rm -rf "$work"/*  # keep /tmp free for the next script's material
  echo
  echo "== $script"
  bash "$script" "$build" "$mib"
done
