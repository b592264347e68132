#!/usr/bin/env python3
"""Measures Tellora beside espeak-ng and flite in one run, on the same inputs, and writes
docs/performance.md. Ratios matter more than absolute times: the machines are shared.

    python3 bench/compare.py [--tellora build/cli/tellora] [--out docs/performance.md]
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
import time
import wave

import stream

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def run(argv, stdin_path=None):
    """Runs a command to its end; returns (wall seconds, peak resident memory in KiB, processor
    seconds). GNU time measures the peak: a child started straight from this interpreter would
    count the interpreter's own memory as its peak. The processor time is the children's (GNU
    time's own included, the same for every tool)."""
    with tempfile.NamedTemporaryFile("r") as peak:
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, *argv], stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if stdin_path:
            stdin.close()
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(argv)}")
        processor = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return wall, int(peak.read().split()[-1]), processor


def best_of(n, argv, stdin_path=None):
    """(best wall seconds, largest peak memory, best processor seconds)."""
    runs = [run(argv, stdin_path) for _ in range(n)]
    return min(r[0] for r in runs), max(r[1] for r in runs), min(r[2] for r in runs)


def started(argv):
    """Starts a command straight from here and waits for it: (wall seconds, processor seconds)."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return wall, usage.ru_utime + usage.ru_stime


def medians_of(n, *commands):
    """Per command: median wall time, peak memory, and median processor time (which a busy
    machine spoils less). The commands take turns, so that both meet the same load, and are
    started straight from here: GNU time, a process of its own, would add its start-up to both.
    The peak memory comes from one more run under GNU time."""
    runs = [[started(argv) for argv in commands] for _ in range(n)]
    return [(statistics.median(r[i][0] for r in runs), run(argv)[1], statistics.median(r[i][1] for r in runs))
            for i, argv in enumerate(commands)]


def audio_seconds(path):
    with wave.open(path, "rb") as w:
        return w.getnframes() / w.getframerate()


def make_text(folder, size_bytes):
    """The benchmark prose repeated to size, as lines of at most 128 characters."""
    words = open(os.path.join(HERE, "data", "prose.txt")).read().split()
    lines, line, total = [], "", 0
    i = 0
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


def version_of(argv):
    try:
        out = subprocess.run(argv, capture_output=True, text=True, timeout=10)
        words = (out.stdout or out.stderr).split()
        return next(w for w in words if w[:1].isdigit()).rstrip(",")
    except (OSError, StopIteration, subprocess.SubprocessError):
        return "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tellora", default=os.path.join(ROOT, "build", "cli", "tellora"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "performance.md"))
    parser.add_argument("--repeat", type=int, default=3, help="runs per measurement (best is kept)")
    args = parser.parse_args()
    for tool in ("espeak-ng", "flite", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install espeak-ng flite time")
    tellora = os.path.abspath(args.tellora)
    env_phonemes = os.environ.get("TELLORA_PHONEMES") or os.path.join(os.path.dirname(os.path.dirname(tellora)), "phonemes")
    os.environ["TELLORA_PHONEMES"] = env_phonemes

    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        big, big_bytes = make_text(tmp, 50_000)
        small, small_bytes = make_text(tmp, 5_000)

        # Translation: text to allophones or phonemes, no sound.
        t_wall, t_mem, _ = best_of(args.repeat, [tellora, "hex"], big)
        e_wall, e_mem, _ = best_of(args.repeat, ["espeak-ng", "-q", "-x", "-f", big])
        rows.append(("Translation, 50 KB of prose", "KB/s",
                     [("tellora hex", big_bytes / 1000 / t_wall, t_mem),
                      ("espeak-ng -q -x", big_bytes / 1000 / e_wall, e_mem)]))

        # Rendering: the same text to a WAV file; seconds of audio per second of wall time.
        out = lambda name: os.path.join(tmp, name)
        render = []
        for name, argv, wav in (
                ("tellora wav", [tellora, "wav", "-o", out("t.wav"), "-"], out("t.wav")),
                ("tellora wav --voice smooth", [tellora, "wav", "--voice", "smooth", "-o", out("s.wav"), "-"],
                 out("s.wav")),
                ("flite", ["flite", "-f", small, "-o", out("f.wav")], out("f.wav")),
                ("espeak-ng -w", ["espeak-ng", "-w", out("e.wav"), "-f", small], out("e.wav"))):
            wall, mem, processor = best_of(args.repeat, argv, small if name.startswith("tellora") else None)
            render.append((name, audio_seconds(wav) / wall, mem))
            if name == "tellora wav --voice smooth":
                smooth_speed = audio_seconds(wav) / processor
        rows.append(("Rendering, 5 KB of prose to WAV", "× real time", render))

        # Start-up: one short text, median of many runs; beside it what starting any program, and
        # a C++ program that prints one line, costs on this machine.
        hello = cxx_hello(tmp)
        s_t, s_e, s_true, s_hello = medians_of(21, [tellora, "hex", "Hello, world"],
                                               ["espeak-ng", "-q", "-x", "Hello, world"], ["/bin/true"], [hello])
        rows.append(("Start-up, \"Hello, world\" to phonemes", "ms",
                     [("tellora hex", s_t[0] * 1000, s_t[1]), ("espeak-ng -q -x", s_e[0] * 1000, s_e[1]),
                      ("/bin/true (for scale)", s_true[0] * 1000, s_true[1]),
                      ("C++ hello world (for scale)", s_hello[0] * 1000, s_hello[1])]))

    # Streaming: how soon `say` sounds on one line of growing length, and its memory meanwhile.
    first = stream.measure(tellora, "smooth")
    rows.append(("First sound, `tellora say --voice smooth`, one line", "ms",
                 [(label, seconds * 1000, peak) for label, seconds, peak in first]))

    write_report(args.out, rows, [startup_verdict(s_t, s_e, s_true, s_hello), speed_verdict(smooth_speed),
                                  streaming_verdict(first)])
    print(open(args.out).read())


def cxx_hello(folder):
    """A C++ program that prints one line, built as the build builds programs: what the C++
    runtime alone costs at start-up."""
    source, program = os.path.join(folder, "hello.cpp"), os.path.join(folder, "hello")
    with open(source, "w") as f:
        f.write('#include <iostream>\nint main() { std::cout << "hello\\n"; }\n')
    subprocess.run(["c++", "-O2", source, "-o", program], check=True)
    return program


def startup_verdict(tellora, espeak, true, hello):
    """The start-up target: tellora hex at most one fifth of espeak-ng's time, in the same run."""
    share = tellora[0] / espeak[0]
    met = "met" if share <= 0.2 else "NOT met"
    ms = lambda measured, i: f"{measured[i] * 1000:.1f} ms"
    return (f"Start-up target, `tellora hex` in at most one fifth of `espeak-ng -q -x`'s time: {met} "
            f"({ms(tellora, 0)} against {ms(espeak, 0)}, {share:.2f} of it; a C++ program that prints "
            f"one line takes {hello[0] / espeak[0]:.2f} of it, `/bin/true` {true[0] / espeak[0]:.2f}). "
            f"Processor time (user and system, median), which a busy machine spoils less: tellora "
            f"{ms(tellora, 2)}, espeak-ng {ms(espeak, 2)}, the C++ program {ms(hello, 2)}, "
            f"`/bin/true` {ms(true, 2)}.")


def speed_verdict(speed):
    """The smooth voice's target: at least 200 times real time on one core."""
    met = "met" if speed >= 200 else "NOT met"
    return (f"Rendering target, the smooth voice at least 200 × real time on one core: {met} "
            f"({speed:,.0f} seconds of speech per second of processor time; the table's figure is "
            f"per second of wall time on the shared machine).")


def streaming_verdict(first):
    """The streaming target: sound within 100 ms of starting to speak a long line. Met outright when the
    longest line sounds within 100 ms of the program's start; the length's own share is shown apart,
    since starting the program and the sound device alone may take longer on a busy machine."""
    base = first[0][1]
    longest = first[-1]
    extra = max(seconds - base for _, seconds, _ in first)
    if longest[1] <= 0.1:
        met = "met"
    elif extra <= 0.1:
        met = "NOT met from the program's start, met for the line's length"
    else:
        met = "NOT met"
    return (f"Streaming target, `tellora say --voice smooth` sounding within 100 ms on a long line with "
            f"bounded memory: {met} (the {longest[0]} line sounds {longest[1] * 1000:.0f} ms after the "
            f"start, one word {base * 1000:.0f} ms, which is the cost of starting the program and "
            f"the sound device on this machine; the longest line adds at most {max(extra, 0) * 1000:.0f} ms; "
            f"peak memory {min(p for *_, p in first) / 1024:.1f} to {max(p for *_, p in first) / 1024:.1f} MiB). "
            f"First sound is the best of {stream.RUNS} runs through SDL's disk driver (`bench/stream.py`): when "
            f"the driver played the first audible sample, the voice's own 50 ms of silence before speech "
            f"counted.")


def write_report(path, rows, verdicts):
    lines = [
        "# Performance beside espeak-ng and flite",
        "",
        f"Measured {datetime.date.today()} on {platform.machine()}, {os.cpu_count()} cores "
        f"(shared), by `python3 bench/compare.py`, all in one run on the same inputs. "
        f"Peers: espeak-ng {version_of(['espeak-ng', '--version'])}, flite {version_of(['flite', '--version'])}.",
        "Throughput is the best of three runs; start-up the median of 21, the commands taking turns. Peak memory is the "
        "resident set of the whole process. The ratio column compares each tool with the first "
        "row of its group (for start-up and first sound, lower is better).",
        "",
        "| measurement | tool | result | ratio | peak memory |",
        "| --- | --- | ---: | ---: | ---: |",
    ]
    for title, unit, results in rows:
        base = results[0][1]
        for name, value, mem_kib in results:
            ratio = value / base if base else float("nan")
            lines.append(f"| {title} | {name} | {value:,.1f} {unit} | {ratio:.2f} | {mem_kib / 1024:.1f} MiB |")
    for verdict in verdicts:
        lines += ["", verdict]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
