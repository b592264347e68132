#!/usr/bin/env python3
"""How quickly Tellora's speech-dispatcher module starts to speak, stops, and goes from one message
to the next; beside it, a new `tellora` process per message, which is what speech-dispatcher's
generic module would run.

    python3 bench/speechd/latency.py [BUILD]      (default: build)

Everything plays through SDL's disk driver, which writes the sound to a file at the pace of a
sound card, so the file tells when each sample was played (tests/speechd/speechd_harness.py,
DiskClock). Each figure is the median and the largest of ROUNDS rounds.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "speechd"))
from speechd_harness import (BYTES_PER_SECOND, Dispatcher, DiskClock, Module, read_sound, rendering,  # noqa: E402
                             sound_environment, sounding)

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SD_TELLORA = os.path.join(BUILD, "speechd", "sd_tellora")
TELLORA = os.path.join(BUILD, "cli", "tellora")
VOICE = os.path.join(BUILD, "phonemes")
ROUNDS = 10
SHORT = "Hello there."
LONG = "This long text would take a good while to say. " * 30


def ms(seconds):
    return seconds * 1000


def summary(values):
    return f"{ms(statistics.median(values)):6.0f} ms  {ms(max(values)):6.0f} ms"


def module_figures(folder):
    """Start, stop and the gap between messages, over the module's pipes."""
    module = Module(SD_TELLORA, folder, VOICE)
    clock = DiskClock(os.path.join(folder, "sound.raw"))
    module.init()
    starts, stops, gaps = [], [], []
    short = rendering(SHORT, folder, TELLORA, VOICE)
    for _ in range(ROUNDS):
        sent = module.speak(f"<speak>{SHORT}</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        first, _ = sounding(read_sound(folder, settle=0.3), clock.offset(sent))
        starts.append(clock.time(first, time.monotonic()) - sent)

        module.speak(f"<speak>{LONG}</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN")
        time.sleep(0.5)
        stopped = time.monotonic()
        module.send("STOP")
        module.expect("703 STOP")
        _, last = sounding(read_sound(folder, settle=0.3), clock.offset(stopped - 0.2))
        stops.append(max(0.0, clock.time(last, time.monotonic()) - stopped))

        # The next message as soon as the end of the last is reported, as speech-dispatcher sends it.
        begun = module.speak(f"<speak>{SHORT}</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        module.speak(f"<speak>{SHORT}</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        sound = read_sound(folder, settle=0.3)
        first = sound.find(short, clock.offset(begun))
        second = sound.find(short, first + len(short))
        gaps.append((second - first - len(short)) / BYTES_PER_SECOND)
    module.send("QUIT")
    module.close()
    clock.stop()
    return starts, stops, gaps


def process_starts(folder):
    """A new `tellora say` for each message: from starting it to its first sound."""
    starts = []
    sound_path = os.path.join(folder, "sound.raw")
    for _ in range(ROUNDS):
        if os.path.exists(sound_path):
            os.remove(sound_path)
        clock = DiskClock(sound_path)
        spawned = time.monotonic()
        subprocess.run([TELLORA, "say", "--phonemes", VOICE, SHORT], env=sound_environment(folder), check=True)
        ended = time.monotonic()
        clock.stop()
        first, _ = sounding(read_sound(folder, settle=0))
        starts.append(clock.time(first, ended) - spawned)
    return starts


def dispatcher_figures(folder):
    """Through speech-dispatcher with spd-say: from starting spd-say to the first sound, the
    silence added between two messages queued one after the other, and from starting
    `spd-say --cancel` to the last sound."""
    dispatcher = Dispatcher(SD_TELLORA, folder, VOICE)
    clock = DiskClock(os.path.join(folder, "sound.raw"))
    dispatcher.say("Ready.")
    short = rendering(SHORT, folder, TELLORA, VOICE)
    starts, gaps, cancels = [], [], []
    for _ in range(ROUNDS):
        sent = time.monotonic()
        dispatcher.say(SHORT)
        first, _ = sounding(read_sound(folder, settle=0.3), clock.offset(sent))
        starts.append(clock.time(first, time.monotonic()) - sent)

        sent = time.monotonic()
        dispatcher.say("--priority", "message", SHORT, wait=False)
        dispatcher.say("--priority", "message", SHORT)
        sound = read_sound(folder, settle=0.3)
        first = sound.find(short, clock.offset(sent))
        second = sound.find(short, first + len(short))
        gaps.append((second - first - len(short)) / BYTES_PER_SECOND)

        dispatcher.say(LONG, wait=False)
        time.sleep(1.0)
        cancelled = time.monotonic()
        dispatcher.say("--cancel", wait=False)
        _, last = sounding(read_sound(folder, settle=0.5), clock.offset(cancelled - 0.2))
        cancels.append(max(0.0, clock.time(last, time.monotonic()) - cancelled))
    dispatcher.close()
    clock.stop()
    return starts, gaps, cancels


def measured(measure):
    folder = tempfile.mkdtemp(prefix="tellora-latency-")
    try:
        return measure(folder)
    finally:
        shutil.rmtree(folder)


def main():
    starts, stops, gaps = measured(module_figures)
    rows = [("sd_tellora: SPEAK to the first sound", starts),
            ("sd_tellora: STOP to the last sound", stops),
            ("sd_tellora: silence added between two messages", gaps),
            ("a new `tellora say` per message: start to the first sound", measured(process_starts))]
    if shutil.which("speech-dispatcher") and shutil.which("spd-say"):
        starts, gaps, cancels = measured(dispatcher_figures)
        rows += [("speech-dispatcher: spd-say to the first sound", starts),
                 ("speech-dispatcher: silence added between two messages", gaps),
                 ("speech-dispatcher: spd-say --cancel to the last sound", cancels)]
    print(f"{ROUNDS} rounds each, {os.cpu_count()} cores; median and largest")
    for label, values in rows:
        print(f"  {label:<60} {summary(values)}")


if __name__ == "__main__":
    main()
