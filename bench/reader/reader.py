#!/usr/bin/env python3
"""How soon the Reader window starts to sound after Speak, and how much memory the speaking takes,
for texts of growing length; beside it `tellora say` on the same text, in the same run.

    python3 bench/reader/reader.py [BUILD] [--voice samples|smooth]      (default: build)

SDL's disk driver stands in for the sound device, and its file tells when each sample was played
(tests/speechd/speechd_harness.py, DiskClock): the first sound is the first sample that is not
near silence. The Reader is timed from the click on Speak, with the window and the text already
open; tellora say from its start, which is what a user of the command waits for. Memory: the
Reader's resident set just before Speak (the window with the text) and at most while it speaks;
tellora say's peak. Each run speaks for a few seconds; the first sound is the best of RUNS runs.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "speechd"))
from speechd_harness import DiskClock, peak_kib, sounding  # noqa: E402

LISTEN_S = 3
RUNS = 3


def text_of(size):
    """Prose in paragraphs of about a thousand characters, size characters in all."""
    paragraph = open(os.path.join(ROOT, "bench", "data", "prose.txt")).read().strip()
    paragraphs = []
    while sum(len(p) + 2 for p in paragraphs) < size:
        paragraphs.append(paragraph)
    text = "\n\n".join(paragraphs)
    return text[:size] if size < len(paragraph) else text


def first_sound(sound, clock, since, deadline=30):
    while time.monotonic() - since < deadline:
        if os.path.exists(sound):
            now = time.monotonic()
            with open(sound, "rb") as f:
                at, _ = sounding(f.read())
            if at is not None:
                return clock.time(at, now) - since
        time.sleep(0.002)
    sys.exit("no sound within 30 s")


def environment(build, folder, voice):
    ini = os.path.join(folder, "tellora.ini")
    with open(ini, "w") as f:
        f.write(f"[Reader]\nVoice={voice}\n")
    return dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "sound.raw"),
                TELLORA_CONFIG=ini, TELLORA_PHONEMES=os.path.join(build, "phonemes"), QT_QPA_PLATFORM="offscreen")


def reader_run(build, voice, path, folder):
    env = environment(build, folder, voice)
    sound = env["SDL_DISKAUDIOFILE"]
    if os.path.exists(sound):
        os.remove(sound)
    clock = DiskClock(sound)
    child = subprocess.Popen([os.path.join(build, "bench", "reader", "reader_first_sound"), path, str(LISTEN_S)],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    pressed = float(child.stdout.readline().split()[1])
    first = first_sound(sound, clock, pressed)
    out, _ = child.communicate(timeout=120)
    clock.stop()
    values = dict(line.split() for line in out.splitlines())
    return first, int(values["rss_before"]), int(values["rss_peak"])


def say_run(build, voice, path, folder):
    env = environment(build, folder, voice)
    sound = env["SDL_DISKAUDIOFILE"]
    if os.path.exists(sound):
        os.remove(sound)
    clock = DiskClock(sound)
    with open(path) as stdin:
        start = time.monotonic()
        child = subprocess.Popen([os.path.join(build, "cli", "tellora"), "say", "--voice", voice, "-"], stdin=stdin,
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = first_sound(sound, clock, start)
        peak = 0
        while time.monotonic() - start < first + LISTEN_S and child.poll() is None:
            peak = max(peak, peak_kib(child.pid))
            time.sleep(0.01)
        child.terminate()
        child.wait(timeout=10)
    clock.stop()
    return first, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--voice", default="samples", choices=("samples", "smooth"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    print(f"voice {args.voice}; first sound the best of {RUNS} runs, memory the largest")
    print("| text | Reader: first sound after Speak | Reader: memory before, while speaking "
          "| tellora say: first sound | tellora say: peak memory |")
    print("| ---: | ---: | ---: | ---: | ---: |")
    with tempfile.TemporaryDirectory() as folder:
        for size in (12, 100_000, 1_000_000, 10_000_000):
            path = os.path.join(folder, "text.txt")
            with open(path, "w") as f:
                f.write(text_of(size) if size > 12 else "Hello there.")
            reader = [reader_run(build, args.voice, path, folder) for _ in range(RUNS)]
            say = [say_run(build, args.voice, path, folder) for _ in range(RUNS)]
            label = "one line" if size == 12 else f"{size:,} characters"
            print(f"| {label} | {min(r[0] for r in reader) * 1000:.0f} ms "
                  f"| {max(r[1] for r in reader) / 1024:.1f} MiB, {max(r[2] for r in reader) / 1024:.1f} MiB "
                  f"| {min(s[0] for s in say) * 1000:.0f} ms | {max(s[1] for s in say) / 1024:.1f} MiB |",
                  flush=True)


if __name__ == "__main__":
    main()
