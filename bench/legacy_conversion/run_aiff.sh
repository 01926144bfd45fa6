#!/usr/bin/env bash
# ConvertAIFF2WAVE and SplitAIFF2WAVE on a 1 GiB 24-bit stereo AIFF, against sox and cat of the
# same bytes, in one hyperfine run. Prints time ratios and peak memory.
#   bench/legacy_conversion/run_aiff.sh [build-dir] [size-MiB]
# Targets: within 1.5 x cat, faster than sox, peak memory under 16 MiB whatever the size.
set -euo pipefail
cd "$(dirname "$0")/../.."
driver_target=aiff_bench_driver
source bench/legacy_conversion/bench_common.sh
src="$work/in.aiff"

# A FORM/AIFF header for 24-bit stereo at 48 kHz, then the sample bytes from /dev/urandom.
frames=$(( mib * 1024 * 1024 / 6 ))
python3 - "$src" "$frames" <<'PY'
import struct, sys
path, frames = sys.argv[1], int(sys.argv[2])
data = frames * 6
rate = b'\x40\x0e\xbb\x80' + b'\x00' * 6  # 48000 Hz
comm = b'COMM' + struct.pack('>IhIh', 18, 2, frames, 24) + rate
ssnd = b'SSND' + struct.pack('>III', data + 8, 0, 0)
body = b'AIFF' + comm + ssnd
with open(path, 'wb') as f:
    f.write(b'FORM' + struct.pack('>I', 0) + body)  # size completed below
PY
head -c $(( frames * 6 )) /dev/urandom >> "$src"
# The FORM size: everything after its 8 bytes.
python3 - "$src" <<'PY'
import os, struct, sys
path = sys.argv[1]
with open(path, 'r+b') as f:
    f.seek(4)
    f.write(struct.pack('>I', os.path.getsize(path) - 8))
PY
echo "source: $(du -h "$src" | cut -f1) 24-bit stereo AIFF ($frames frames)"

json="$work/times.json"
# Each run starts with no dirty pages left by the one before (sync is not timed), so a run pays
# for its own writes only.
hyperfine --warmup 1 --runs 3 --prepare sync --export-json "$json" \
  -n cat "cat '$src' > '$work/cat.out'" \
  -n sox_convert "sox -D '$src' '$work/sox.wav'" \
  -n convert "'$driver' convert '$src' '$work/o.wav'" \
  -n sox_split "sox -D '$src' '$work/sl.wav' remix 1 && sox -D '$src' '$work/sr.wav' remix 2" \
  -n split "'$driver' split '$src' '$work/l.wav' '$work/r.wav'"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
convert_kib=$(peak "$driver" convert "$src" "$work/o.wav")
split_kib=$(peak "$driver" split "$src" "$work/l.wav" "$work/r.wav")
sox_kib=$(peak sox -D "$src" "$work/sox.wav")

python3 - "$json" "$convert_kib" "$split_kib" "$sox_kib" <<'PY'
import json, sys
runs = {r['command']: r['mean'] for r in json.load(open(sys.argv[1]))['results']}
convert_kib, split_kib, sox_kib = (int(x) for x in sys.argv[2:5])
cat = runs['cat']
print()
print(f"{'case':<18}{'mean s':>9}{'x cat':>8}{'x sox':>8}")
for name, sox in (('convert', 'sox_convert'), ('split', 'sox_split')):
    t = runs[name]
    print(f"{name:<18}{t:>9.3f}{t / cat:>8.2f}{t / runs[sox]:>8.2f}")
for name in ('cat', 'sox_convert', 'sox_split'):
    print(f"{name:<18}{runs[name]:>9.3f}")
print()
print(f"peak memory: convert {convert_kib / 1024:.1f} MiB, split {split_kib / 1024:.1f} MiB, sox {sox_kib / 1024:.1f} MiB")
ok = runs['convert'] <= 1.5 * cat and runs['split'] <= 1.5 * cat \
    and runs['convert'] < runs['sox_convert'] and runs['split'] < runs['sox_split'] \
    and max(convert_kib, split_kib) < 16 * 1024
print("targets (1.5 x cat, faster than sox, under 16 MiB):", "met" if ok else "NOT met")
PY
