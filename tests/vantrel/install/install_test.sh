#!/usr/bin/env bash
# cmake --install into a staging root: the program in bin, the three libraries and the commit layer
# they share in lib, the desktop entry and the icon in share. The installed program and libraries
# find the commit layer in lib through their run paths; the installed program starts headless, and
# the program's own binding code, run from the installed bin folder, finds libtalvorn.so and
# libnorvelle.so through bin/../lib.
# Usage: install_test.sh BUILD_DIR BINDING_PROBE ROOT
#   BINDING_PROBE: a program built on the binding code that answers "--resolve LIBRARY SYMBOL".
set -euo pipefail
build=$1 probe=$2 root=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr/local >/dev/null
prefix="$root/usr/local"
for f in bin/vantrel lib/libtalvorn.so lib/libnorvelle.so lib/libVantrel.so lib/liboutput_commit.so \
         share/applications/vantrel.desktop share/icons/hicolor/scalable/apps/vantrel.svg; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/vantrel" ] || fail "bin/vantrel is not executable"
for f in "$prefix"/bin/*; do [ "$(basename "$f")" = vantrel ] || fail "unexpected file in bin: $f"; done

readelf -d "$prefix/bin/vantrel" | grep -E 'R(UN)?PATH' | grep -qF '[$ORIGIN/../lib:$ORIGIN]' ||
  fail "no \$ORIGIN/../lib:\$ORIGIN run path"
for f in libtalvorn.so libnorvelle.so libVantrel.so; do
  readelf -d "$prefix/lib/$f" | grep -E 'R(UN)?PATH' | grep -qF '[$ORIGIN]' || fail "$f has no \$ORIGIN run path"
done
# Every library of ours that the program and the libraries link is found in the installed lib, none
# in the build tree.
installed_layer=$(readlink -f "$prefix/lib/liboutput_commit.so")
for f in bin/vantrel lib/libtalvorn.so lib/libnorvelle.so lib/libVantrel.so; do
  found=$(env -u LD_LIBRARY_PATH ldd "$prefix/$f" | sed -n 's/^[[:space:]]*liboutput_commit\.so => \([^ ]*\) .*/\1/p')
  [ -n "$found" ] || fail "$f does not find the commit layer"
  [ "$(readlink -f "$found")" = "$installed_layer" ] || fail "$f finds the commit layer at $found"
done

desktop="$prefix/share/applications/vantrel.desktop"
grep -qx 'Exec=vantrel' "$desktop" || fail "desktop entry does not start vantrel"
grep -qx 'Icon=vantrel' "$desktop" || fail "desktop entry does not name the icon"
grep -qx 'Type=Application' "$desktop" || fail "desktop entry is not an application"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "desktop entry invalid"; fi
python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(0 if r.tag.endswith("svg") else 1)' \
  "$prefix/share/icons/hicolor/scalable/apps/vantrel.svg" || fail "the icon is not an SVG document"

# The binding code from the installed bin folder (where no library lies beside it).
cp "$probe" "$prefix/bin/binding-probe"
trap 'rm -f "$prefix/bin/binding-probe"' EXIT
for pair in "libtalvorn.so dsp_sc_start" "libnorvelle.so vzk_mux_adm"; do
  # shellcheck disable=SC2086
  out=$("$prefix/bin/binding-probe" --resolve $pair) || fail "binding $pair: $out"
  [ "$out" = BOUND ] || fail "binding $pair: $out"
done
# Without the library in the installed library folder the same binding fails and names it.
mv "$prefix/lib/libtalvorn.so" "$prefix/lib/libtalvorn.so.away"
out=$("$prefix/bin/binding-probe" --resolve libtalvorn.so dsp_sc_start || true)
mv "$prefix/lib/libtalvorn.so.away" "$prefix/lib/libtalvorn.so"
case "$out" in *"Cannot load the library"*libtalvorn.so*) ;; *) fail "binding without lib/libtalvorn.so: $out" ;; esac
rm -f "$prefix/bin/binding-probe"

# The installed program starts headless and stays up with its window.
sandbox=$(mktemp -d)
mkdir -m 700 "$sandbox/runtime"
QT_QPA_PLATFORM=offscreen HOME="$sandbox" XDG_CONFIG_HOME="$sandbox/config" XDG_RUNTIME_DIR="$sandbox/runtime" \
  "$prefix/bin/vantrel" >"$sandbox/out" 2>&1 &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
  cat "$sandbox/out" >&2
  rm -rf "$sandbox"
  fail "the installed program did not stay up"
fi
kill "$pid"
wait "$pid" || true
rm -rf "$sandbox"
echo "installed and started from $prefix"
