#!/usr/bin/env bash
# SplitWave, CombineWave, ConvertAIFF2WAVE and SplitAIFF2WAVE on 1 GiB of 24-bit stereo, each
# against cat of the same input bytes and against sox, side by side in one run. Warm cache; every
# run starts with its outputs removed and no dirty pages left (neither is timed). Prints time
# ratios and peak memory.
#   bench/legacy_conversion/run.sh [build-dir] [size-MiB] [rounds]
# Targets: within 1.3 x cat, faster than sox, peak memory under 16 MiB whatever the size.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
mib=${2:-1024}
rounds=${3:-7}
driver="$build/bin/legacy_bench_driver"
if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
  cmake --build "$build" --target legacy_bench_driver >/dev/null
fi
[ -x "$driver" ] || { echo "missing $driver: configure $build with VANTREL_BENCH=ON first" >&2; exit 1; }
for tool in sox python3; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }; done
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
"$driver" split "$w/in.wav" "$w/left.wav" "$w/right.wav"  # the mono pair of the combine case
cat "$w/in.wav" "$w/in.aiff" "$w/left.wav" "$w/right.wav" >/dev/null  # warm the page cache

# Interleaved rounds: in every round each case runs right after its cat peer, so a machine that is
# busier in one moment than in the next weighs on both, and the ratio is taken within the round.
python3 - "$w" "$driver" "$rounds" > "$w/times.txt" <<'PY'
import glob, os, statistics, subprocess, sys, time
w, driver, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
cases = {
    'split': ([driver, 'split', f'{w}/in.wav', f'{w}/ol.wav', f'{w}/or.wav'], ['in.wav'],
              f"sox -D '{w}/in.wav' '{w}/osl.wav' remix 1 && sox -D '{w}/in.wav' '{w}/osr.wav' remix 2"),
    'combine': ([driver, 'combine', f'{w}/oc.wav', f'{w}/left.wav', f'{w}/right.wav'], ['left.wav', 'right.wav'],
                f"sox -D -M '{w}/left.wav' '{w}/right.wav' '{w}/osc.wav'"),
    'aiff_convert': ([driver, 'aiff-convert', f'{w}/in.aiff', f'{w}/oa.wav'], ['in.aiff'],
                     f"sox -D '{w}/in.aiff' '{w}/osa.wav'"),
    'aiff_split': ([driver, 'aiff-split', f'{w}/in.aiff', f'{w}/oal.wav', f'{w}/oar.wav'], ['in.aiff'],
                   f"sox -D '{w}/in.aiff' '{w}/osal.wav' remix 1 && sox -D '{w}/in.aiff' '{w}/osar.wav' remix 2"),
}

def timed(command, shell=False):
    for f in glob.glob(f'{w}/o*'):
        os.unlink(f)
    os.sync()
    start = time.perf_counter()
    subprocess.run(command, shell=shell, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

times = {name: {'case': [], 'cat': [], 'ratio': [], 'sox': []} for name in cases}
for r in range(rounds + 1):  # round 0 warms up and is not counted
    for name, (command, inputs, sox) in cases.items():
        cat = timed('cat ' + ' '.join(f"'{w}/{i}'" for i in inputs) + f" > '{w}/o.cat'", shell=True)
        t = timed(command)
        if r == 0:
            continue
        v = times[name]
        v['case'].append(t)
        v['cat'].append(cat)
        v['ratio'].append(t / cat)
        if r <= 2:
            v['sox'].append(timed(sox, shell=True))
for name, v in times.items():
    print(name, statistics.median(v['case']), statistics.median(v['cat']), statistics.median(v['ratio']),
          statistics.median(v['sox']), min(v['case']), min(v['cat']))
PY

peak() { rm -f "$w"/o*; /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
kib_split=$(peak "$driver" split "$w/in.wav" "$w/ol.wav" "$w/or.wav")
kib_combine=$(peak "$driver" combine "$w/oc.wav" "$w/left.wav" "$w/right.wav")
kib_aiff_convert=$(peak "$driver" aiff-convert "$w/in.aiff" "$w/oa.wav")
kib_aiff_split=$(peak "$driver" aiff-split "$w/in.aiff" "$w/oal.wav" "$w/oar.wav")

python3 - "$w/times.txt" "$mib" "$rounds" "$kib_split" "$kib_combine" "$kib_aiff_convert" "$kib_aiff_split" <<'PY'
import sys
runs = {line.split()[0]: [float(x) for x in line.split()[1:]] for line in open(sys.argv[1])}
mib, rounds = int(sys.argv[2]), int(sys.argv[3])
kib = dict(zip(('split', 'combine', 'aiff_convert', 'aiff_split'), (int(x) for x in sys.argv[4:8])))
print(f"\n{mib} MiB of 24-bit stereo, warm cache, outputs removed before each run, {rounds} interleaved rounds")
print("x cat: median of the per-round ratios to cat of the same input bytes into one file")
print(f"{'case':<14}{'median s':>9}{'cat s':>8}{'x cat':>7}{'min s':>8}{'cat min':>8}{'sox s':>8}{'x sox':>7}{'peak MiB':>9}")
ok = True
for name, (t, c, ratio, s, tmin, cmin) in runs.items():
    print(f"{name:<14}{t:>9.3f}{c:>8.3f}{ratio:>7.2f}{tmin:>8.3f}{cmin:>8.3f}{s:>8.3f}{t / s:>7.2f}{kib[name] / 1024:>9.1f}")
    ok = ok and ratio <= 1.3 and t < s and kib[name] < 16 * 1024
print("targets (1.3 x cat, faster than sox, under 16 MiB):", "met" if ok else "NOT met")
PY
