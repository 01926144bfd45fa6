# Shared set-up of the legacy benchmarks, sourced after `cd` to the repository top with
# `driver_target` set: reads [build-dir] [size-MiB], builds the driver, checks the tools and makes
# a scratch folder that is removed on exit. Defines build, mib, driver and work.
build=${1:-build}
mib=${2:-1024}
driver="$build/bin/$driver_target"
if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
  cmake --build "$build" --target "$driver_target" >/dev/null
fi
if [ ! -x "$driver" ]; then
  echo "missing $driver: configure $build and build the target $driver_target first" >&2
  exit 1
fi
for tool in sox hyperfine python3; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }; done

work=$(mktemp -d "/tmp/vantrel-$driver_target-XXXXXX")
trap 'rm -rf "$work"' EXIT
