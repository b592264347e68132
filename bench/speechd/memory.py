#!/usr/bin/env python3
"""Peak memory of Tellora's speech-dispatcher module while it speaks one long message, side by
side for messages of several sizes, to show that what the module holds beyond the message's own
text does not grow with it.

    python3 bench/speechd/memory.py [BUILD] [--sizes 1,5,50] [--seconds 5] [--voice smooth]

Each message is SSML as speech-dispatcher hands it over: a sentence per line, an index mark after
each ("<mark name="__spd_N"/>"). The module speaks it through SDL's disk driver for --seconds (its
sound plays at the pace it is heard, so a long message is never heard to its end here), then is
told STOP. The table gives the module's peak resident memory (VmHWM of /proc/PID/status) before
the message (after INIT), after it, and what it grew by beyond the message's own size; how soon after the
message's last line was sent its speech began (701 BEGIN) and its first mark was reported.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "speechd"))
from speechd_harness import Module, peak_kib  # noqa: E402

SENTENCES = (
    "The quick brown fox jumps over the lazy dog.",
    "A stitch in time saves nine, or so they say.",
    "Is it 3.5 miles to the station, or nearer to 4?",
)


def message(megabytes):
    """SSML of about megabytes MB (2**20 bytes): sentences, a line each, each followed by a mark."""
    lines, size, n = ["<speak>"], 0, 0
    while size < megabytes * 2**20:
        line = f'{SENTENCES[n % len(SENTENCES)]}<mark name="__spd_{n}"/>'
        lines.append(line)
        size += len(line) + 1
        n += 1
    lines.append("</speak>")
    return "\n".join(lines)


def measure(build, folder, megabytes, seconds, voice):
    module = Module(os.path.join(build, "speechd", "sd_tellora"), folder, os.path.join(build, "phonemes"))
    try:
        module.init()
        module.send("SET", f"synthesis_voice={voice}", ".")
        module.expect("203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED")
        before = peak_kib(module.process.pid)
        text = message(megabytes)
        sent = module.speak(text)
        (_, reply), = module.read(1, timeout=600)
        if reply != "200 OK SPEAKING":
            return before, None, reply, None, None
        (began, line), = module.read(1, timeout=600)
        assert line == "701 BEGIN", line
        (marked, line), = module.read(1, timeout=60)
        assert line == "700-__spd_0", line
        time.sleep(seconds)
        peak = peak_kib(module.process.pid)
        module.send("STOP")
        deadline = time.monotonic() + 30
        while module.read(1, timeout=30)[0][1] != "703 STOP":
            assert time.monotonic() < deadline, "no 703 STOP"
        module.send("QUIT")
        return before, peak, len(text), began - sent, marked - sent
    finally:
        module.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--sizes", default="1,5,50", help="message sizes in MB, comma-separated")
    parser.add_argument("--seconds", type=float, default=5, help="how long each message is spoken")
    parser.add_argument("--voice", default="smooth", help="smooth or samples")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    print(f"{args.voice} voice, {args.seconds:g} s of each message spoken")
    print("| message | after INIT | peak | growth less the message | speech began after | first mark after |")
    print("| ---: | ---: | ---: | ---: | ---: | ---: |")
    for megabytes in (float(size) for size in args.sizes.split(",")):
        folder = tempfile.mkdtemp(prefix="tellora-memory-")
        try:
            before, peak, size, began, marked = measure(build, folder, megabytes, args.seconds, args.voice)
        finally:
            shutil.rmtree(folder)
        if peak is None:
            print(f"| {megabytes:g} MB | {before / 1024:.1f} MB | refused: {size} | | | |", flush=True)
            continue
        print(f"| {megabytes:g} MB | {before / 1024:.1f} MB | {peak / 1024:.1f} MB "
              f"| {((peak - before) * 1024 - size) / 2**20:.1f} MB | {max(0, began) * 1000:.0f} ms "
              f"| {max(0, marked) * 1000:.0f} ms |",
              flush=True)


if __name__ == "__main__":
    main()
