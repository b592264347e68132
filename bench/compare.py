#!/usr/bin/env python3
"""Measures Tellora beside espeak-ng, flite and festival in one run, on the same prose, like for
like, and writes the measurement into docs/performance.md (between its markers; the notes
around them stay).

    python3 bench/compare.py [--tellora build/cli/tellora] [--out docs/performance.md] [--cpu N]

- Translation, text to phonemes without sound: `tellora hex` (whole process) against espeak-ng's
  own translation call, espeak_TextToPhonemes, and flite's text to segments (text analysis,
  lexicon and letter-to-sound, no durations, pitch or speech). The two small harnesses in
  bench/peers/ are built here against Debian's libespeak-ng-dev and flite1-dev.
- Rendering to a WAV file, per voice (the samples, the smooth voice) against espeak-ng, flite and
  festival's diphone voice (festvox-kallpc16k): seconds of speech made per second of processor
  time, whole process.
- Start-up: `tellora hex "Hello, world"` against `espeak-ng -q -x`, with `/bin/true` as the floor.
- First sound of `tellora say --voice smooth` on lines of growing length (bench/stream.py).

Every command runs pinned to one core and is timed by its processor time (user and
system), which other work on a shared machine spoils less than the wall clock; the machine's load
is given with the figures. Ratios from the same run matter more than absolute times.
"""
import argparse
import datetime
import os
import platform
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import wave

import stream

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Targets: the smooth voice at twice espeak-ng's real-time factor; translation thirty times as
# fast as espeak_TextToPhonemes; start-up within a fifth of espeak-ng's.
SMOOTH_TARGET, TRANSLATION_TARGET, STARTUP_TARGET = 2.0, 30.0, 0.2
# Loading the pronouncing dictionary, beyond the start-up of the rules alone.
DICTIONARY_LOAD_MS, DICTIONARY_LOAD_MB = 20, 15


class Runner:
    """Runs commands pinned to one core: this process is pinned, and its children inherit that,
    so that no wrapper's start-up is counted."""

    def __init__(self, cpu):
        os.sched_setaffinity(0, {cpu})

    def run(self, argv, stdin_path=None):
        """Runs a command to its end: (processor seconds, peak resident memory in KiB). GNU time
        measures the peak; the processor time is that of the children (GNU time's own included,
        the same for every tool)."""
        with tempfile.NamedTemporaryFile("r") as peak:
            stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, *argv],
                                  stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            if stdin_path:
                stdin.close()
            if done.returncode != 0:
                sys.exit(f"failed: {' '.join(argv)}")
            processor = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            return processor, int(peak.read().split()[-1])

    def best_of(self, n, argv, stdin_path=None):
        """(least processor seconds, largest peak memory in KiB) of n runs."""
        runs = [self.run(argv, stdin_path) for _ in range(n)]
        return min(r[0] for r in runs), max(r[1] for r in runs)

    def started(self, argv):
        """Starts a command pinned, straight from here, and waits for it: processor seconds."""
        process = subprocess.Popen([*argv], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"failed: {' '.join(argv)}")
        return usage.ru_utime + usage.ru_stime

    def medians_of(self, n, commands):
        """Per command: the median processor time of n runs, the commands taking turns so that
        all meet the same load, and the peak memory of one more run."""
        runs = [[self.started(argv) for argv in commands] for _ in range(n)]
        return [(statistics.median(r[i] for r in runs), self.run(argv)[1])
                for i, argv in enumerate(commands)]


def audio_seconds(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / w.getframerate()


def make_text(folder, size_bytes):
    """The benchmark prose repeated to size, as lines of at most 128 characters."""
    words = open(os.path.join(HERE, "data", "prose.txt")).read().split()
    lines, line, total, i = [], "", 0, 0
    while total < size_bytes:
        word = words[i % len(words)]
        i += 1
        if len(line) + 1 + len(word) > 128:
            lines.append(line)
            total += len(line) + 1
            line = word
        else:
            line = f"{line} {word}" if line else word
    path = os.path.join(folder, f"text-{size_bytes}.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path, total


def build_peers(folder):
    """The translation harnesses of bench/peers/, built against the peers' Debian libraries."""
    built = {}
    for name, libraries in (("espeak_phonemes", ["-lespeak-ng"]),
                            ("flite_segments", ["-lflite_cmu_us_kal", "-lflite_usenglish",
                                                "-lflite_cmulex", "-lflite", "-lm"])):
        program = os.path.join(folder, name)
        done = subprocess.run(["cc", "-O2", os.path.join(HERE, "peers", f"{name}.c"), "-o", program,
                               *libraries], capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"cannot build {name} (apt-get install libespeak-ng-dev flite1-dev):\n"
                     f"{done.stderr}")
        built[name] = program
    return built


def build_type_of(tellora):
    """The CMAKE_BUILD_TYPE of the build tree the program is in, if it is in one."""
    cache = os.path.join(os.path.dirname(os.path.dirname(tellora)), "CMakeCache.txt")
    if os.path.exists(cache):
        for line in open(cache, errors="replace"):
            if line.startswith("CMAKE_BUILD_TYPE:"):
                return line.split("=", 1)[1].strip() or "None"
    return "installed"


def version_of(package):
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True,
                         text=True)
    return out.stdout.strip() or "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tellora", default=os.path.join(ROOT, "build", "cli", "tellora"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "performance.md"))
    parser.add_argument("--repeat", type=int, default=3, help="runs per measurement (best is kept)")
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1, help="the core to run on")
    parser.add_argument("--translation-kb", type=int, default=1000)
    parser.add_argument("--rendering-kb", type=int, default=20)
    args = parser.parse_args()
    for tool in ("espeak-ng", "flite", "text2wave", "/usr/bin/time", "cc"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install espeak-ng flite festival "
                     "festvox-kallpc16k time gcc libespeak-ng-dev flite1-dev")
    tellora = os.path.abspath(args.tellora)
    all_cores = os.sched_getaffinity(0)
    runner = Runner(args.cpu)
    load_before = os.getloadavg()

    rows, verdicts = [], []
    with tempfile.TemporaryDirectory() as tmp:
        peers = build_peers(tmp)
        prose, prose_bytes = make_text(tmp, args.translation_kb * 1000)
        short, short_bytes = make_text(tmp, args.rendering_kb * 1000)

        # Translation: text to allophones or phonemes, no sound.
        translators = [("tellora hex", [tellora, "hex", "-"], prose)]
        has_dictionary = "--pronounce" in subprocess.run([tellora, "hex", "--help"],
                                                         capture_output=True, text=True).stdout
        if has_dictionary:
            translators.append(("tellora hex --pronounce dictionary",
                                [tellora, "hex", "--pronounce", "dictionary", "-"], prose))
        translators += [("espeak_TextToPhonemes", [peers["espeak_phonemes"], prose], None),
                        ("flite text to segments", [peers["flite_segments"], prose], None)]
        measured = []
        for name, argv, stdin in translators:
            seconds, peak = runner.best_of(args.repeat, argv, stdin)
            measured.append((name, prose_bytes / 1000 / seconds, peak))
        rows.append((f"Translation, {prose_bytes / 1e6:.1f} MB of prose", "KB/s", measured))
        speed = dict((name, value) for name, value, _ in measured)
        verdicts.append(translation_verdict(speed))

        # Rendering: the same text to a WAV file; seconds of speech per second of processor time.
        out = lambda name: os.path.join(tmp, name)
        renderers = [
            ("tellora wav (samples)", [tellora, "wav", "-o", out("t.wav"), "-"], short, "t.wav"),
            ("tellora wav --voice smooth", [tellora, "wav", "--voice", "smooth", "-o", out("s.wav"),
                                            "-"], short, "s.wav"),
            ("espeak-ng -w", ["espeak-ng", "-w", out("e.wav"), "-f", short], None, "e.wav"),
            ("flite (kal)", ["flite", "-f", short, "-o", out("f.wav")], None, "f.wav"),
            ("festival (kal diphone)", ["text2wave", "-eval", "(voice_kal_diphone)", short, "-o",
                                        out("v.wav")], None, "v.wav"),
        ]
        measured = []
        for name, argv, stdin, wav in renderers:
            seconds, peak = runner.best_of(args.repeat, argv, stdin)
            measured.append((name, audio_seconds(out(wav)) / seconds, peak))
        rows.append((f"Rendering, {short_bytes / 1000:.0f} KB of prose to WAV", "× real time",
                     measured))
        verdicts.append(rendering_verdict(dict((name, value) for name, value, _ in measured)))

        # Start-up: one short text, median of many runs, beside what starting any program costs;
        # with the dictionary, what loading it adds.
        hello = ["hex", "Hello, world"]
        commands = [[tellora, *hello], ["espeak-ng", "-q", "-x", "Hello, world"], ["/bin/true"]]
        names = ["tellora hex", "espeak-ng -q -x", "/bin/true (the floor)"]
        if has_dictionary:
            commands.append([tellora, "hex", "--pronounce", "dictionary", "Hello, world"])
            names.append("tellora hex --pronounce dictionary")
        startup = runner.medians_of(21, commands)
        rows.append(("Start-up, \"Hello, world\" to phonemes", "ms",
                     [(n, s * 1000, peak) for n, (s, peak) in zip(names, startup)]))
        verdicts.append(startup_verdict(*startup[:3]))
        if len(startup) > 3:
            verdicts.append(dictionary_verdict(startup[0], startup[3]))

    # Streaming: how soon `say` sounds on one line of growing length, and its memory meanwhile;
    # the sound device's thread and the voice's may take two cores, as they would for a user.
    os.sched_setaffinity(0, all_cores)
    first = stream.measure(tellora, "smooth")
    rows.append(("First sound, `tellora say --voice smooth`, one line", "ms",
                 [(label, seconds * 1000, peak) for label, seconds, peak in first]))
    verdicts.append(streaming_verdict(first))

    load = (load_before, os.getloadavg())
    write_report(args.out, rows, verdicts, args, load, build_type_of(tellora))
    print(open(args.out).read())


def translation_verdict(speed):
    share = speed["tellora hex"] / speed["espeak_TextToPhonemes"]
    met = "met" if share >= TRANSLATION_TARGET else "NOT met"
    text = (f"Translation target, `tellora hex` at least {TRANSLATION_TARGET:.0f} times as fast as "
            f"espeak_TextToPhonemes on the same prose, whole process: {met} ({share:.1f} times; "
            f"{speed['tellora hex'] / speed['flite text to segments']:.0f} times flite's text to "
            f"segments")
    dictionary = speed.get("tellora hex --pronounce dictionary")
    if dictionary:
        text += (f"; with the pronouncing dictionary {dictionary / speed['espeak_TextToPhonemes']:.1f}"
                 f" times espeak_TextToPhonemes")
    return text + ")."


def rendering_verdict(speed):
    smooth = speed["tellora wav --voice smooth"] / speed["espeak-ng -w"]
    met = "met" if smooth >= SMOOTH_TARGET else "NOT met"
    return (f"Rendering target, the smooth voice at least {SMOOTH_TARGET:.0f} times espeak-ng's "
            f"real-time factor on one core: {met} ({speed['tellora wav --voice smooth']:,.0f} "
            f"against {speed['espeak-ng -w']:,.0f} seconds of speech per second of processor "
            f"time, {smooth:.2f} times; flite {speed['flite (kal)']:,.0f}, festival "
            f"{speed['festival (kal diphone)']:,.0f}). The sample voice "
            f"({speed['tellora wav (samples)']:,.0f}) copies its 64 samples, so its figure is no "
            f"measure of synthesis.")


def startup_verdict(tellora, espeak, true):
    share = tellora[0] / espeak[0]
    met = "met" if share <= STARTUP_TARGET else "NOT met"
    return (f"Start-up target, `tellora hex` in at most {STARTUP_TARGET:g} of `espeak-ng -q -x`'s "
            f"processor time: {met} ({tellora[0] * 1000:.2f} ms against {espeak[0] * 1000:.2f} ms, "
            f"{share:.2f} of it; {tellora[0] / true[0]:.1f} times `/bin/true`).")


def dictionary_verdict(rules, dictionary):
    """Loading the pronouncing dictionary: at most 20 ms of processor time and 15 MB of memory more
    than the rules alone, at start-up."""
    ms = (dictionary[0] - rules[0]) * 1000
    mb = (dictionary[1] - rules[1]) / 1024
    met = "met" if ms <= DICTIONARY_LOAD_MS and mb <= DICTIONARY_LOAD_MB else "NOT met"
    return (f"Dictionary target, loading it adds at most {DICTIONARY_LOAD_MS} ms and "
            f"{DICTIONARY_LOAD_MB} MB to `tellora hex`: {met} ({ms:.1f} ms and {mb:.1f} MB).")


def streaming_verdict(first):
    """Sound within 100 ms of starting to speak a long line: met outright when the longest line
    sounds within 100 ms of the program's start; the length's own share is shown apart, since
    starting the program and the sound device alone may take longer on a busy machine."""
    base = first[0][1]
    longest = first[-1]
    extra = max(seconds - base for _, seconds, _ in first)
    if longest[1] <= 0.1:
        met = "met"
    elif extra <= 0.1:
        met = "NOT met from the program's start, met for the line's length"
    else:
        met = "NOT met"
    return (f"Streaming target, `tellora say --voice smooth` sounding within 100 ms on a long line "
            f"with bounded memory: {met} (the {longest[0]} line sounds {longest[1] * 1000:.0f} ms "
            f"after the start, one word {base * 1000:.0f} ms; the longest line adds at most "
            f"{max(extra, 0) * 1000:.0f} ms; peak memory {min(p for *_, p in first) / 1024:.1f} to "
            f"{max(p for *_, p in first) / 1024:.1f} MiB). First sound is the best of {stream.RUNS} "
            f"runs through SDL's disk driver (`bench/stream.py`, wall time, not pinned): when the "
            f"driver played the first audible sample, the voice's own 50 ms of silence before "
            f"speech counted.")


BEGIN, END = "<!-- measured by bench/compare.py -->", "<!-- end of the measurement -->"


def write_report(path, rows, verdicts, args, load, build_type):
    """Writes the measurement between the markers of path, keeping what stands around them."""
    lines = [
        BEGIN,
        f"Measured {datetime.date.today()} by `python3 bench/compare.py`, all in one run on the "
        f"same prose, on {platform.machine()} with {os.cpu_count()} cores (shared; load average "
        f"{load[0][0]:.1f} at the start, {load[1][0]:.1f} at the end), each command pinned to core "
        f"{args.cpu}; Tellora built as {build_type}. Peers: espeak-ng {version_of('espeak-ng')}, flite {version_of('flite')}, "
        f"festival {version_of('festival')} with festvox-kallpc16k {version_of('festvox-kallpc16k')}.",
        "",
        f"Throughput and real-time factors are per second of processor time (user and system), the "
        f"best of {args.repeat} runs; start-up the median of 21, the commands taking turns. Peak "
        f"memory is the resident set of the whole process. The ratio column compares each tool "
        f"with the first row of its group (for start-up and first sound, lower is better).",
        "",
        "| measurement | tool | result | ratio | peak memory |",
        "| --- | --- | ---: | ---: | ---: |",
    ]
    for title, unit, results in rows:
        base = results[0][1]
        for name, value, mem_kib in results:
            ratio = value / base if base else float("nan")
            lines.append(f"| {title} | {name} | {value:,.1f} {unit} | {ratio:.2f} | "
                         f"{mem_kib / 1024:.1f} MiB |")
    for verdict in verdicts:
        lines += ["", verdict]
    lines.append(END)
    before, after = "# Performance beside espeak-ng, flite and festival\n\n", "\n"
    if os.path.exists(path):
        old = open(path).read()
        if BEGIN in old and END in old:
            before, after = old[:old.index(BEGIN)], old[old.index(END) + len(END):]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(before + "\n".join(lines) + after)


if __name__ == "__main__":
    main()
