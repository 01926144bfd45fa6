#!/usr/bin/env bash
# SplitWave, CombineWave, ConvertAIFF2WAVE and SplitAIFF2WAVE on 1 GiB of 24-bit stereo, each
# against cat of the same input bytes and against sox, side by side in one hyperfine run. Warm
# cache; every run starts with its outputs removed and no dirty pages left (neither is timed).
# Prints time ratios and peak memory.
#   bench/legacy_conversion/run.sh [build-dir] [size-MiB]
# Targets: within 1.3 x cat, faster than sox, peak memory under 16 MiB whatever the size.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
mib=${2:-1024}
driver="$build/bin/legacy_bench_driver"
if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
  cmake --build "$build" --target legacy_bench_driver >/dev/null
fi
[ -x "$driver" ] || { echo "missing $driver: configure $build with VANTREL_BENCH=ON first" >&2; exit 1; }
for tool in sox hyperfine python3; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }; done
w=$(mktemp -d "/tmp/vantrel-legacy-bench-XXXXXX")
trap 'rm -rf "$w"' EXIT

# 24-bit stereo at 48 kHz: a canonical WAV header and a FORM/AIFF header over the same random bytes.
frames=$(( mib * 1024 * 1024 / 6 ))
head -c $(( frames * 6 )) /dev/urandom > "$w/samples"
python3 - "$w" "$frames" <<'PY'
import struct, sys
w, frames = sys.argv[1], int(sys.argv[2])
data = frames * 6
fmt = struct.pack('<HHIIHH', 1, 2, 48000, 48000 * 6, 6, 24)
open(f'{w}/wav.head', 'wb').write(b'RIFF' + struct.pack('<I', 4 + 24 + 8 + data) + b'WAVE' + b'fmt '
                                   + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', data))
rate = b'\x40\x0e\xbb\x80' + b'\x00' * 6  # 48000 Hz
comm = b'COMM' + struct.pack('>IhIh', 18, 2, frames, 24) + rate
ssnd = b'SSND' + struct.pack('>III', data + 8, 0, 0)
body = b'AIFF' + comm + ssnd
open(f'{w}/aiff.head', 'wb').write(b'FORM' + struct.pack('>I', len(body) + data) + body)
PY
cat "$w/wav.head" "$w/samples" > "$w/in.wav"
cat "$w/aiff.head" "$w/samples" > "$w/in.aiff"
rm "$w/samples" "$w/wav.head" "$w/aiff.head"
"$driver" split "$w/in.wav" "$w/left.wav" "$w/right.wav"  # the mono pair of the combine cases
cat "$w/in.wav" "$w/in.aiff" "$w/left.wav" "$w/right.wav" >/dev/null  # warm the page cache

clean() { echo "rm -f $w/o*; sync"; }
json="$w/times.json"
hyperfine --warmup 1 --runs 5 --prepare "$(clean)" --style basic --export-json "$json" \
  -n cat_wav "cat '$w/in.wav' > '$w/o.cat'" \
  -n split "'$driver' split '$w/in.wav' '$w/ol.wav' '$w/or.wav'" \
  -n cat_pair "cat '$w/left.wav' '$w/right.wav' > '$w/o.cat'" \
  -n combine "'$driver' combine '$w/oc.wav' '$w/left.wav' '$w/right.wav'" \
  -n cat_aiff "cat '$w/in.aiff' > '$w/o.cat'" \
  -n aiff_convert "'$driver' aiff-convert '$w/in.aiff' '$w/oa.wav'" \
  -n aiff_split "'$driver' aiff-split '$w/in.aiff' '$w/oal.wav' '$w/oar.wav'"
hyperfine --runs 2 --prepare "$(clean)" --style basic --export-json "$w/sox.json" \
  -n sox_split "sox -D '$w/in.wav' '$w/osl.wav' remix 1 && sox -D '$w/in.wav' '$w/osr.wav' remix 2" \
  -n sox_combine "sox -D -M '$w/left.wav' '$w/right.wav' '$w/osc.wav'" \
  -n sox_aiff_convert "sox -D '$w/in.aiff' '$w/osa.wav'" \
  -n sox_aiff_split "sox -D '$w/in.aiff' '$w/osal.wav' remix 1 && sox -D '$w/in.aiff' '$w/osar.wav' remix 2" \
  >/dev/null

peak() { rm -f "$w"/o*; /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
kib_split=$(peak "$driver" split "$w/in.wav" "$w/ol.wav" "$w/or.wav")
kib_combine=$(peak "$driver" combine "$w/oc.wav" "$w/left.wav" "$w/right.wav")
kib_aiff_convert=$(peak "$driver" aiff-convert "$w/in.aiff" "$w/oa.wav")
kib_aiff_split=$(peak "$driver" aiff-split "$w/in.aiff" "$w/oal.wav" "$w/oar.wav")

python3 - "$json" "$w/sox.json" "$mib" "$kib_split" "$kib_combine" "$kib_aiff_convert" "$kib_aiff_split" <<'PY'
import json, sys
runs = {}
for path in sys.argv[1:3]:
    runs.update({r['command']: r['median'] for r in json.load(open(path))['results']})
mib = int(sys.argv[3])
kib = dict(zip(('split', 'combine', 'aiff_convert', 'aiff_split'), (int(x) for x in sys.argv[4:8])))
peer = {'split': 'cat_wav', 'combine': 'cat_pair', 'aiff_convert': 'cat_aiff', 'aiff_split': 'cat_aiff'}
print(f"\n{mib} MiB of 24-bit stereo, warm cache, outputs removed before each run")
print(f"{'case':<14}{'median s':>9}{'cat s':>8}{'x cat':>8}{'sox s':>8}{'x sox':>8}{'peak MiB':>10}")
ok = True
for name, cat in peer.items():
    t, c, s = runs[name], runs[cat], runs['sox_' + name]
    print(f"{name:<14}{t:>9.3f}{c:>8.3f}{t / c:>8.2f}{s:>8.3f}{t / s:>8.2f}{kib[name] / 1024:>10.1f}")
    ok = ok and t <= 1.3 * c and t < s and kib[name] < 16 * 1024
print("targets (1.3 x cat, faster than sox, under 16 MiB):", "met" if ok else "NOT met")
PY
