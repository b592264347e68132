#!/bin/sh
# Builds the fuzzers with clang, AddressSanitizer and UndefinedBehaviorSanitizer in their own
# build folder, then runs each one for SECONDS. New inputs go to the build folder; the seed
# corpora in fuzz/corpus/ are only read. Exits non-zero when a fuzzer finds a fault, and before
# running anything when a fuzzer has no seed corpus or a name is not a fuzzer.
#
#   fuzz/run.sh SECONDS [FUZZER...]     e.g. fuzz/run.sh 30, fuzz/run.sh 600 translate
#
# Every fuzzer (each fuzz/fuzz_NAME.cpp) runs when none is named.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [FUZZER...]" >&2
  exit 2
fi
seconds=$1
shift

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
if [ $# -gt 0 ]; then
  fuzzers=$*
else
  fuzzers=$(cd "$root/fuzz" && for harness in fuzz_*.cpp; do name=${harness#fuzz_}; echo "${name%.cpp}"; done)
fi

# A fuzzer without seeds would start from nothing, or stop at once and look like a finding.
for name in $fuzzers; do
  if [ ! -f "$root/fuzz/fuzz_$name.cpp" ]; then
    echo "$0: no fuzzer named $name (fuzz/fuzz_$name.cpp)" >&2
    exit 2
  fi
  if [ -z "$(ls -A "$root/fuzz/corpus/$name" 2>/dev/null)" ]; then
    echo "$0: fuzz_$name has no seed corpus: fuzz/corpus/$name/ is missing or empty" >&2
    exit 1
  fi
done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELLORA_FUZZ=ON -DTELLORA_SANITIZE=address,undefined >/dev/null
targets=""
for name in $fuzzers; do targets="$targets fuzz_$name"; done
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets

status=0
for name in $fuzzers; do
  corpus=$build/corpus/$name
  artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  echo "fuzz_$name: $seconds s, log in $build/logs/$name.log"
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" "$root/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1; then
    echo "fuzz_$name found a fault; inputs in $artifacts" >&2
    status=1
  fi
  grep -E '^(#[0-9]+ *DONE|stat::)' "$build/logs/$name.log" || true
done
exit $status
