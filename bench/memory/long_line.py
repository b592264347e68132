#!/usr/bin/env python3
"""Peak memory of `tellora say` and `tellora wav` on one long line of standard input, side by
side for lines of several sizes, to show that memory does not grow with the line.

    python3 bench/memory/long_line.py [--tellora build/cli/tellora] [--sizes 1,10,50] [--seconds 6]

Each line is made of words with long runs of blanks between them (a chunk of "The quick brown fox
jumps over the lazy dog." padded to 50,000 bytes, repeated), so that the speech of a 50 MB line
still fits in a WAV file (1,000 sentences, about 260 MB). `wav` runs to its end; `say` plays on SDL's
disk driver, which takes the sound at the pace it is heard, so it is stopped with SIGTERM after
--seconds; the table also gives how soon its sound began. GNU time measures the peak resident
memory of each run. Target: under 100 MB for every size.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SENTENCE = b"The quick brown fox jumps over the lazy dog."
CHUNK_BYTES = 50_000


def make_line(path, megabytes):
    chunk = SENTENCE + b" " * (CHUNK_BYTES - len(SENTENCE))
    total = megabytes * 1_000_000
    with open(path, "wb") as out:
        for _ in range(total // CHUNK_BYTES):
            out.write(chunk)
        out.write(b"\n")


def timed(argv, stdin_path, env, seconds=None, started_file=None):
    """Runs argv under GNU time; gives (peak KiB, wall seconds, seconds until started_file grew)."""
    with tempfile.NamedTemporaryFile("r") as peak, open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name, *argv], stdin=stdin,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        first_sound = None
        while child.poll() is None:
            now = time.perf_counter() - start
            if first_sound is None and started_file and os.path.exists(started_file) \
                    and os.path.getsize(started_file) > 0:
                first_sound = now
            if seconds is not None and now >= seconds:
                # time's own child is the program. SIGTERM, not SIGINT: a program started in
                # the background, as this script may be, ignores SIGINT.
                with open(f"/proc/{child.pid}/task/{child.pid}/children") as children:
                    for pid in children.read().split():
                        os.kill(int(pid), signal.SIGTERM)
                seconds = None
            time.sleep(0.01)
        wall = time.perf_counter() - start
        err = child.stderr.read().decode(errors="replace")
        if seconds is None and started_file is None and child.returncode != 0:
            sys.exit(f"failed: {' '.join(argv)}\n{err}")
        return int(peak.read().split()[-1]), wall, first_sound


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tellora", default=os.path.join(ROOT, "build/cli/tellora"))
    parser.add_argument("--sizes", default="1,10,50", help="line sizes in MB, comma-separated")
    parser.add_argument("--seconds", type=float, default=6, help="how long say plays")
    args = parser.parse_args()

    print("| line | `wav`: peak memory | `wav`: time | WAV file | `say`: peak memory | `say`: sound began after |")
    print("| ---: | ---: | ---: | ---: | ---: | ---: |")
    with tempfile.TemporaryDirectory() as folder:
        for megabytes in (int(size) for size in args.sizes.split(",")):
            line = os.path.join(folder, "line.txt")
            make_line(line, megabytes)
            wav = os.path.join(folder, "out.wav")
            wav_peak, wav_wall, _ = timed([args.tellora, "wav", "-o", wav], line, os.environ)
            wav_bytes = os.path.getsize(wav)
            os.remove(wav)
            sound = os.path.join(folder, "sound.raw")
            env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound)
            say_peak, _, began = timed([args.tellora, "say"], line, env, args.seconds, sound)
            os.remove(sound)
            os.remove(line)
            began_text = f"{began * 1000:.0f} ms" if began is not None else "not within the run"
            print(f"| {megabytes} MB | {wav_peak / 1024:.1f} MB | {wav_wall:.1f} s | {wav_bytes / 1e6:.0f} MB "
                  f"| {say_peak / 1024:.1f} MB | {began_text} |", flush=True)


if __name__ == "__main__":
    main()
