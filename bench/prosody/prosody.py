#!/usr/bin/python3
"""Prosody figures of rendered sentences: pitch movement, declination and silence.

usage: prosody.py DIR [GLOB]     (default GLOB harvard-*.wav; DIR as bench/intel writes it)

Per sentence: an autocorrelation F0 track (40 ms window, 10 ms hop, 60-300 Hz; frames 30 dB
under the loudest or with a weak peak count as unvoiced); the F0 range as the 10th to 90th
percentile span in semitones; declination as the median F0 of the last third of voiced frames
below that of the first third; silence as the share of frames 40 dB under the loudest.
Prints the medians over all sentences. Needs Debian's python3-numpy and sox."""
import glob, os, subprocess, sys
import numpy as np

RATE = 16000


def load(path):
    raw = subprocess.run(["sox", path, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16",
                          "-e", "signed-integer", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.int16).astype(float) / 32768.0


def frames(x, win=0.04, hop=0.01):
    n, h = int(win * RATE), int(hop * RATE)
    return [x[s:s + n] for s in range(0, max(len(x) - n, 0), h)]


def f0_track(x, fmin=60, fmax=300, voicing=0.6):
    fs = frames(x)
    if not fs:
        return np.array([]), np.array([])
    rms = np.array([np.sqrt(np.mean(f ** 2)) for f in fs])
    floor = rms.max() * 10 ** (-30 / 20)
    lo, hi = int(RATE / fmax), int(RATE / fmin)
    out = []
    for f, e in zip(fs, rms):
        if e < floor:
            out.append(np.nan)
            continue
        f = f - f.mean()
        ac = np.correlate(f, f, "full")[len(f) - 1:]
        ac /= ac[0] + 1e-12
        k = lo + int(np.argmax(ac[lo:hi]))
        out.append(RATE / k if ac[k] >= voicing else np.nan)
    return np.array(out), rms


def main():
    folder = sys.argv[1]
    pattern = sys.argv[2] if len(sys.argv) > 2 else "harvard-*.wav"
    ranges, falls, silences = [], [], []
    for path in sorted(glob.glob(os.path.join(folder, pattern))):
        f0, rms = f0_track(load(path))
        v = f0[~np.isnan(f0)]
        if len(v) < 6:
            continue
        st = 12 * np.log2(v / np.median(v))
        ranges.append(np.percentile(st, 90) - np.percentile(st, 10))
        third = len(v) // 3
        falls.append(np.median(v[-third:]) < np.median(v[:third]))
        silences.append(np.mean(rms < rms.max() * 10 ** (-40 / 20)))
    if not ranges:
        print("no voiced sentences found in %s/%s" % (folder, pattern))
        sys.exit(1)
    print("sentences %d: F0 range %.2f semitones (median 10-90 %%), falling %.0f %%, silence %.0f %%"
          % (len(ranges), np.median(ranges), 100 * np.mean(falls), 100 * np.median(silences)))


if __name__ == "__main__":
    main()
