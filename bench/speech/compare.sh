#!/usr/bin/env bash
# Tellora beside flite and espeak-ng, in one run, on the same inputs:
#   1. rendering throughput, in seconds of speech per second of wall time, for a text of 100 lines:
#      tellora wav against flite -f FILE -o OUT.wav;
#   2. start-up for a short text: tellora hex and tellora wav against espeak-ng -q -x.
# Each figure is the best of several runs, since the machine is shared; compare the ratios.
#
# Usage: bench/speech/compare.sh [BUILD_DIR]     (default: build)
# The voice is BUILD_DIR/phonemes; when it has not been built, a voice of test samples as long as
# the chip's allophones on average stands in (the table says which).
set -euo pipefail

build=${1:-build}
tellora=$build/cli/tellora
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

voice=$build/phonemes
voice_note="the built voice"
if [ ! -f "$voice/AA.wav" ]; then
  "$build/bench/speech/tellora-test-voice" "$work/voice"
  voice=$work/voice
  voice_note="test samples of 170 ms"
fi

sentences=(
  "The old lighthouse keeper climbed the stairs every evening at dusk."
  "A warm wind carried the smell of rain across the open fields."
  "She folded the map twice and tucked it into her coat pocket."
  "Three small boats drifted slowly toward the harbour wall."
  "Nobody expected the quiet student to win the chess tournament."
  "Bread, cheese and a few green apples made a fine lunch."
  "The train was late again, so we walked home along the river."
  "He painted the fence blue because the red paint had run out."
  "Bright stars filled the sky long after the fire had burned down."
  "Please close the window before the storm reaches the valley."
)
for i in $(seq 0 99); do echo "${sentences[i % 10]}"; done > "$work/text.txt"

now_ns() { date +%s%N; }

# Wall time in seconds of the fastest of $1 runs of the rest of the arguments.
best_seconds() {
  local runs=$1 best="" start end
  shift
  for _ in $(seq "$runs"); do
    start=$(now_ns)
    "$@" >/dev/null 2>&1
    end=$(now_ns)
    best=$(awk -v t=$((end - start)) -v b="$best" 'BEGIN { t /= 1e9; print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}

# Seconds of sound in a PCM WAV file with a 44-byte header.
wav_seconds() {
  local byte_rate data_bytes
  byte_rate=$(od -An -tu4 -j28 -N4 "$1" | tr -d ' ')
  data_bytes=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  awk -v d="$data_bytes" -v r="$byte_rate" 'BEGIN { printf "%.2f", d / r }'
}

tellora_render() { "$tellora" wav --phonemes "$voice" -o "$work/tellora.wav" < "$work/text.txt"; }
flite_render() { flite -f "$work/text.txt" -o "$work/flite.wav"; }

tellora_wall=$(best_seconds 5 tellora_render)
flite_wall=$(best_seconds 3 flite_render)
tellora_audio=$(wav_seconds "$work/tellora.wav")
flite_audio=$(wav_seconds "$work/flite.wav")

echo "Rendering 100 lines ($(wc -w < "$work/text.txt") words); Tellora with $voice_note"
echo
echo "| program | speech (s) | wall (s) | speech s per wall s | vs flite |"
echo "|---|---|---|---|---|"
awk -v ta="$tellora_audio" -v tw="$tellora_wall" -v fa="$flite_audio" -v fw="$flite_wall" 'BEGIN {
  t = ta / tw; f = fa / fw
  printf "| tellora wav | %.1f | %.4f | %.0f | %.1f x |\n", ta, tw, t, t / f
  printf "| flite | %.1f | %.4f | %.0f | 1.0 x |\n", fa, fw, f
}'

# Start-up: twenty runs in a row, the best of five such rounds, per run.
short="Hello, world"
per_run_ms() {
  local seconds
  seconds=$(best_seconds 5 bash -c 'for _ in $(seq 20); do "$@" >/dev/null 2>&1; done' _ "$@")
  awk -v s="$seconds" 'BEGIN { printf "%.1f", s * 1000 / 20 }'
}
hex_ms=$(per_run_ms "$tellora" hex "$short")
wav_ms=$(per_run_ms "$tellora" wav --phonemes "$voice" -o "$work/short.wav" "$short")
espeak_ms=$(per_run_ms espeak-ng -q -x "$short")

echo
echo "Start-up for \"$short\" (ms per run)"
echo
echo "| command | ms | vs espeak-ng -q -x |"
echo "|---|---|---|"
awk -v h="$hex_ms" -v w="$wav_ms" -v e="$espeak_ms" 'BEGIN {
  printf "| tellora hex | %.1f | %.2f |\n", h, h / e
  printf "| tellora wav | %.1f | %.2f |\n", w, w / e
  printf "| espeak-ng -q -x | %.1f | 1.00 |\n", e
}'
