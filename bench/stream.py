#!/usr/bin/env python3
"""How soon `tellora say` starts sounding on one long line, and how much memory it takes while it
speaks, for lines of growing length: the speech is made piece by piece as it plays.

    python3 bench/stream.py [--tellora build/cli/tellora] [--voice smooth]

SDL's disk driver stands in for the sound device, and its file tells when each sample was played
(the clock of tests/speechd/speechd_harness.py, as bench/speechd/latency.py reads it): the first
sound is when the first sample that is not near silence was played. Each run is stopped after a few seconds of speech. The first row,
one word, is what starting the process and the sound device costs; the line's length should add
nothing to it, nor to the memory: standard input is read in blocks and spoken piece by piece.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "speechd"))
from speechd_harness import DiskClock, peak_kib, sounding  # noqa: E402

LISTEN_S = 3.0
RUNS = 3  # the first sound is the best of these, as other work on the machine only delays it


def run(tellora, voice, line, folder):
    text = os.path.join(folder, "line.txt")
    with open(text, "w") as f:
        f.write(line + "\n")
    sound = os.path.join(folder, "sound.raw")
    if os.path.exists(sound):
        os.remove(sound)
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound)
    clock = DiskClock(sound)
    with open(text) as stdin:
        start = time.monotonic()
        phonemes = os.path.join(os.path.dirname(os.path.dirname(tellora)), "phonemes")
        child = subprocess.Popen([tellora, "say", "--voice", voice, "--phonemes", phonemes, "-"], stdin=stdin, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        first, peak, ended = None, 0, False
        while time.monotonic() - start < 30 and not ended:
            if first is None and os.path.exists(sound):
                now = time.monotonic()
                with open(sound, "rb") as f:
                    at, _ = sounding(f.read())
                if at is not None:
                    first = clock.time(at, now) - start
            if first is not None and time.monotonic() - start > first + LISTEN_S:
                break
            time.sleep(0.002)
            peak = max(peak, peak_kib(child.pid))
            ended = child.poll() is not None
        if not ended:
            # SIGTERM, not SIGINT: a program started in the background ignores SIGINT.
            child.send_signal(signal.SIGTERM)
            child.wait(timeout=10)
    clock.stop()
    if first is None:
        sys.exit(f"no sound within 30 s: {child.stderr.read().decode()}")
    return first, peak


def measure(tellora, voice):
    """(label, best first sound in seconds, largest peak in KiB) for each length of line."""
    words = open(os.path.join(HERE, "data", "prose.txt")).read().split()
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for size in (1, 1_000, 100_000, 10_000_000):
            line, i, length = [], 0, 0
            while length < size:
                line.append(words[i % len(words)])
                length += len(line[-1]) + 1
                i += 1
            runs = [run(os.path.abspath(tellora), voice, " ".join(line), folder) for _ in range(RUNS)]
            label = "one word" if size == 1 else f"{size:,} characters"
            rows.append((label, min(r[0] for r in runs), max(r[1] for r in runs)))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tellora", default=os.path.join(ROOT, "build", "cli", "tellora"))
    parser.add_argument("--voice", default="smooth", choices=("smooth", "samples"))
    args = parser.parse_args()
    print(f"tellora say --voice {args.voice}, one line of prose; stopped after {LISTEN_S:.0f} s of sound; "
          f"first sound the best of {RUNS} runs, peak memory the largest")
    print("| line | first sound | peak memory |")
    print("| ---: | ---: | ---: |")
    for label, first, peak in measure(args.tellora, args.voice):
        print(f"| {label} | {first * 1000:.0f} ms | {peak / 1024:.1f} MiB |")


if __name__ == "__main__":
    main()
