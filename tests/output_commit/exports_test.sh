#!/usr/bin/env bash
# The shipped commit layer exports its interface and nothing else (not the set's own steps, not the
# system-call seam and its fault injection), and every name of the layer that a library or the
# program needs is among its exports. The tests' build exports the whole layer under the same
# soname, and a test program finds it before the shipped one. No run path of theirs names the current
# folder.
# Usage: exports_test.sh SHIPPED TESTING TEST_PROGRAM USER...
#   USER: the libraries and the program that link the shipped layer.
set -euo pipefail
shipped=$1 testing=$2 test_program=$3
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }

# The layer's names a binary defines (or, with -u, needs), demangled, one a line.
layer_names() { nm -D -C "$@" | sed -n 's/^[[:xdigit:] ]* [[:alpha:]] \(.*output_commit::.*\)$/\1/p' | sort -u; }
# The same without their parameter lists.
without_parameters() { sed 's/(.*$//' | sort -u; }

interface='output_commit::OutputSet::OutputSet
output_commit::OutputSet::add
output_commit::OutputSet::commit
output_commit::OutputSet::discard
output_commit::OutputSet::take_fd
output_commit::OutputSet::~OutputSet
output_commit::Writeback::written
output_commit::Writeback::written_to
output_commit::copy_file
output_commit::follow_links
output_commit::id_of
output_commit::same_file
output_commit::stamp_of
output_commit::write_all
output_commit::write_all_at'

exported=$(layer_names --defined-only "$shipped")
if ! difference=$(diff <(echo "$exported" | without_parameters) <(echo "$interface" | sort -u)); then
  echo "$difference" >&2
  fail "the shipped layer exports more or less than its interface (< exported, > expected)"
fi
! echo "$exported" | grep -q 'output_commit::testing::' || fail "the shipped layer exports the fault injection"

for user in "$@"; do
  missing=$(comm -23 <(layer_names -u "$user") <(echo "$exported"))
  [ -z "$missing" ] || fail "$(basename "$user") needs what the shipped layer does not export: $missing"
  # The loader takes an empty run-path entry for the current folder, where anyone may put a library.
  runpath=$(readelf -d "$user" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case ":$runpath:" in
    *::*) fail "$(basename "$user")'s run path \"$runpath\" has an empty entry: libraries from the current folder" ;;
  esac
done

layer_names --defined-only "$testing" | grep -q '^output_commit::testing::fail_call(' ||
  fail "the tests' build does not export the fault injection"
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
[ "$(soname "$shipped")" = liboutput_commit.so ] || fail "the shipped layer's soname is $(soname "$shipped")"
[ "$(soname "$testing")" = liboutput_commit.so ] || fail "the tests' build's soname is $(soname "$testing")"
found=$(env -u LD_LIBRARY_PATH ldd "$test_program" | sed -n 's/^[[:space:]]*liboutput_commit\.so => \([^ ]*\) .*/\1/p')
[ "$(readlink -f "$found")" = "$(readlink -f "$testing")" ] ||
  fail "$(basename "$test_program") finds the commit layer at $found, not the tests' build"
echo "the shipped layer exports its interface alone ($(echo "$exported" | wc -l) names)"
