#!/bin/sh
# Builds the fuzzers with clang, AddressSanitizer and UndefinedBehaviorSanitizer in their own
# build folder, then runs each one for SECONDS. New inputs go to the build folder; the seed
# corpora in fuzz/corpus/ are only read. Exits non-zero when a fuzzer finds a fault.
#
#   fuzz/run.sh SECONDS [FUZZER...]     e.g. fuzz/run.sh 30, fuzz/run.sh 600 translate
#
# Every fuzzer runs when none is named.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [FUZZER...]" >&2
  exit 2
fi
seconds=$1
shift

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
# Every fuzzer has a seed corpus folder of its name.
fuzzers=${*:-$(cd "$root/fuzz/corpus" && ls)}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELLORA_FUZZ=ON -DTELLORA_SANITIZE=address,undefined >/dev/null
targets=""
for name in $fuzzers; do targets="$targets fuzz_$name"; done
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets

# Leaks of the system libraries under Qt are theirs, not ours.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

status=0
for name in $fuzzers; do
  corpus=$build/corpus/$name
  artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  # Qt fills caches as it goes, which looks like a leak after every input and costs a full
  # leak scan each time; for the settings dialog leaks are looked for once, at the end.
  leaks_per_input=1
  [ "$name" = settings ] && leaks_per_input=0
  # SDL asks calloc for a negative size when told to resample from absurd rates; a release
  # build gets null back and the decoder refuses the file, so the fuzzer does the same.
  allocator_null=0
  [ "$name" = decode ] && allocator_null=1
  echo "fuzz_$name: $seconds s, log in $build/logs/$name.log"
  if ! ASAN_OPTIONS=allocator_may_return_null=$allocator_null \
      "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -detect_leaks=$leaks_per_input -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" "$root/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1; then
    echo "fuzz_$name found a fault; inputs in $artifacts" >&2
    status=1
  fi
  grep -E '^(#[0-9]+ *DONE|stat::)' "$build/logs/$name.log" || true
done
exit $status
