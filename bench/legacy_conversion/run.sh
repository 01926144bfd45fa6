#!/usr/bin/env bash
# SplitWave, CombineWave, ConvertAIFF2WAVE and SplitAIFF2WAVE on 1 GiB of 24-bit stereo, each
# against the same input bytes made durable (dd conv=fdatasync) and copied without a sync (cat), and
# against sox, side by side in one run. Warm cache; every run starts with its outputs removed and no
# dirty pages left (neither is timed). Prints median time ratios and peak memory, and checks every
# output sample by sample against sox's reading of the input. Then SplitWave on a 10-minute file
# against the same peers (dd conv=fdatasync; dd and cat without a sync) in one hyperfine run.
#   bench/legacy_conversion/run.sh [build-dir] [size-MiB] [rounds]
#   DURATION (600 seconds; 0 leaves out the durable comparison), RUNS (10, its hyperfine runs),
#   WORK_DIR (/tmp; a disk, not tmpfs, or a sync is free)
# Targets: within 1.3 x dd conv=fdatasync of the same bytes, faster than sox, peak memory under
# 16 MiB whatever the size.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
mib=${2:-1024}
rounds=${3:-7}
duration=${DURATION:-600}
runs=${RUNS:-10}
driver="$build/bin/legacy_bench_driver"
if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
  cmake --build "$build" --target legacy_bench_driver >/dev/null
fi
[ -x "$driver" ] || { echo "missing $driver: configure $build with VANTREL_BENCH=ON first" >&2; exit 1; }
for tool in sox soxi python3 hyperfine; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }; done
w=$(mktemp -d "${WORK_DIR:-/tmp}/vantrel-legacy-bench-XXXXXX")
trap 'rm -rf "$w"' EXIT
echo "work folder $w on $(df --output=fstype "$w" | tail -1)"

# make_input NAME FRAMES: NAME.wav with a canonical WAV header and NAME.aiff with a FORM/AIFF header
# over the same random 24-bit stereo samples at 48 kHz; random bytes give each channel its own signal.
make_input() {
  head -c $(($2 * 6)) /dev/urandom >"$w/samples"
  python3 - "$w" "$2" <<'PY'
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
  cat "$w/wav.head" "$w/samples" >"$w/$1.wav"
  cat "$w/aiff.head" "$w/samples" >"$w/$1.aiff"
  rm "$w/samples" "$w/wav.head" "$w/aiff.head"
}

# raw FILE [effects]: the file's samples as sox reads them, 24-bit little-endian.
raw() {
  local file=$1
  shift
  sox "$file" -t raw -e signed-integer -b 24 -L - "$@"
}
# exact OUTPUT CHANNELS: OUTPUT is 48 kHz 24-bit with CHANNELS channels and holds the samples on stdin.
failed=0
exact() {
  if [ "$(soxi -c "$1") $(soxi -r "$1") $(soxi -b "$1")" = "$2 48000 24" ] && cmp -s - <(raw "$1"); then
    echo "sample check: $(basename "$1") sample-exact"
  else
    echo "sample check: $(basename "$1") DIFFERS from sox's reading of the input"
    failed=1
  fi
}

make_input in $((mib * 1024 * 1024 / 6))
"$driver" split "$w/in.wav" "$w/left.wav" "$w/right.wav"  # the mono pair of the combine case
cat "$w/in.wav" "$w/in.aiff" "$w/left.wav" "$w/right.wav" >/dev/null  # warm the page cache

# Interleaved rounds: in every round each case runs right after its peers, the same input bytes
# copied into one file by cat and made durable by dd conv=fdatasync, so a machine that is busier in
# one moment than in the next weighs on all three, and the ratios are taken within the round.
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

def durable(inputs):
    if len(inputs) == 1:
        return f"dd if='{w}/{inputs[0]}' of='{w}/o.dd' bs=1M conv=fdatasync status=none"
    return ('cat ' + ' '.join(f"'{w}/{i}'" for i in inputs) +
            f" | dd of='{w}/o.dd' bs=1M iflag=fullblock conv=fdatasync status=none")

times = {name: {'case': [], 'cat': [], 'ratio': [], 'sync': [], 'sync_ratio': [], 'sox': []} for name in cases}
for r in range(rounds + 1):  # round 0 warms up and is not counted
    for name, (command, inputs, sox) in cases.items():
        cat = timed('cat ' + ' '.join(f"'{w}/{i}'" for i in inputs) + f" > '{w}/o.cat'", shell=True)
        sync = timed(durable(inputs), shell=True)
        t = timed(command)
        if r == 0:
            continue
        v = times[name]
        v['case'].append(t)
        v['cat'].append(cat)
        v['ratio'].append(t / cat)
        v['sync'].append(sync)
        v['sync_ratio'].append(t / sync)
        if r <= 2:
            v['sox'].append(timed(sox, shell=True))
for name, v in times.items():
    print(name, *(statistics.median(v[k]) for k in ('case', 'cat', 'ratio', 'sync', 'sync_ratio', 'sox')))
PY

peak() { rm -f "$w"/o*; /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
kib_split=$(peak "$driver" split "$w/in.wav" "$w/ol.wav" "$w/or.wav")
exact "$w/ol.wav" 1 < <(raw "$w/in.wav" remix 1)
exact "$w/or.wav" 1 < <(raw "$w/in.wav" remix 2)
kib_combine=$(peak "$driver" combine "$w/oc.wav" "$w/left.wav" "$w/right.wav")
exact "$w/oc.wav" 2 < <(sox -M "$w/left.wav" "$w/right.wav" -t raw -e signed-integer -b 24 -L -)
kib_aiff_convert=$(peak "$driver" aiff-convert "$w/in.aiff" "$w/oa.wav")
exact "$w/oa.wav" 2 < <(raw "$w/in.aiff")
kib_aiff_split=$(peak "$driver" aiff-split "$w/in.aiff" "$w/oal.wav" "$w/oar.wav")
exact "$w/oal.wav" 1 < <(raw "$w/in.aiff" remix 1)
exact "$w/oar.wav" 1 < <(raw "$w/in.aiff" remix 2)
rm -f "$w"/o*

python3 - "$w/times.txt" "$mib" "$rounds" "$kib_split" "$kib_combine" "$kib_aiff_convert" "$kib_aiff_split" <<'PY'
import sys
runs = {line.split()[0]: [float(x) for x in line.split()[1:]] for line in open(sys.argv[1])}
mib, rounds = int(sys.argv[2]), int(sys.argv[3])
kib = dict(zip(('split', 'combine', 'aiff_convert', 'aiff_split'), (int(x) for x in sys.argv[4:8])))
print(f"\n{mib} MiB of 24-bit stereo, warm cache, outputs removed before each run, {rounds} interleaved rounds")
print("x cat, x sync: medians of the per-round ratios to the same input bytes copied into one file by cat")
print("(not synced) and by dd conv=fdatasync (made durable); seconds are medians too")
print(f"{'case':<14}{'median s':>9}{'cat s':>8}{'x cat':>7}{'sync s':>8}{'x sync':>7}{'sox s':>8}{'x sox':>7}{'peak MiB':>9}")
ok = True
for name, (t, c, ratio, d, d_ratio, s) in runs.items():
    print(f"{name:<14}{t:>9.3f}{c:>8.3f}{ratio:>7.2f}{d:>8.3f}{d_ratio:>7.2f}{s:>8.3f}{t / s:>7.2f}{kib[name] / 1024:>9.1f}")
    ok = ok and d_ratio <= 1.3 and t < s and kib[name] < 16 * 1024
print("targets (1.3 x dd conv=fdatasync, faster than sox, under 16 MiB):", "met" if ok else "NOT met")
PY

# SplitWave on a file of the length a session delivers, beside the same bytes made durable and
# copied without a sync, in one hyperfine run.
if [ "$duration" -gt 0 ]; then
  make_input long $((duration * 48000))
  rm "$w/long.aiff"
  cat "$w/long.wav" >/dev/null
  hyperfine --warmup 2 --runs "$runs" --export-csv "$w/durable.csv" --prepare "rm -f $w/durable-*; sync" \
    -n SplitWave "$driver split $w/long.wav $w/durable-l.wav $w/durable-r.wav" \
    -n dd-fdatasync "dd if=$w/long.wav of=$w/durable-copy bs=1M conv=fdatasync status=none" \
    -n dd "dd if=$w/long.wav of=$w/durable-copy bs=1M status=none" \
    -n cat "cat $w/long.wav > $w/durable-copy"
  rm -f "$w"/durable-*
  kib=$(/usr/bin/time -f %M "$driver" split "$w/long.wav" "$w/durable-l.wav" "$w/durable-r.wav" 2>&1 >/dev/null | tail -1)
  # Columns of hyperfine's CSV: command, mean, stddev, median, user, system, min, max.
  awk -F, -v s="$duration" -v kib="$kib" 'NR > 1 { median[$1] = $4 }
    END {
      t = median["SplitWave"]; d = median["dd-fdatasync"]; u = median["dd"]; c = median["cat"]
      printf "\n%s s of 24-bit stereo, median seconds: SplitWave %.3f, dd fdatasync %.3f, dd %.3f, cat %.3f\n", s, t, d, u, c
      printf "  SplitWave / dd fdatasync = %.2f (target <= 1.3)\n", t / d
      printf "  unsynced: SplitWave / dd = %.2f, SplitWave / cat = %.2f; durability costs dd fdatasync / dd = %.2f\n", t / u, t / c, d / u
      printf "  SplitWave peak memory: %.1f MiB\n", kib / 1024
    }' "$w/durable.csv"
  exact "$w/durable-l.wav" 1 < <(raw "$w/long.wav" remix 1)
  exact "$w/durable-r.wav" 1 < <(raw "$w/long.wav" remix 2)
fi
[ "$failed" = 0 ] || { echo "an output differs from its input" >&2; exit 1; }
