#!/usr/bin/env python3
"""Tests of prosody.py: python3 -m unittest discover -s bench/prosody (needs numpy and sox)."""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 16000


def write_glide(path, start_hz, end_hz, seconds=1.5, silence=0.5):
    """A pulse-rich tone gliding evenly in semitones from start_hz to end_hz, then silence."""
    samples, phase = [], 0.0
    count = int(seconds * RATE)
    for n in range(count):
        hz = start_hz * (end_hz / start_hz) ** (n / count)
        phase += 2 * math.pi * hz / RATE
        samples.append(sum(math.sin(k * phase) / k for k in range(1, 6)) * 0.3)
    samples += [0.0] * int(silence * RATE)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(int(s * 32767).to_bytes(2, "little", signed=True)
                               for s in samples))


@unittest.skipUnless(shutil.which("sox"), "sox is not installed")
class ProsodyTest(unittest.TestCase):

    def run_prosody(self, folder):
        return subprocess.run([sys.executable, os.path.join(HERE, "prosody.py"), folder],
                              capture_output=True, text=True)

    def test_figures_of_falling_and_rising_sentences(self):
        with tempfile.TemporaryDirectory() as tmp:
            # 150 to 100 Hz is 7.0 semitones; the 10th to 90th percentile span is 80 % of it.
            write_glide(os.path.join(tmp, "harvard-01-01.wav"), 150, 100)
            write_glide(os.path.join(tmp, "harvard-01-02.wav"), 150, 100)
            write_glide(os.path.join(tmp, "harvard-01-03.wav"), 100, 150)
            write_glide(os.path.join(tmp, "other.wav"), 100, 150)  # not a Harvard sentence
            result = self.run_prosody(tmp)
        self.assertEqual(result.returncode, 0, result.stderr)
        words = result.stdout.split()
        self.assertEqual(words[:2], ["sentences", "3:"])
        self.assertAlmostEqual(float(words[4]), 0.8 * 7.0, delta=0.5)
        self.assertEqual(words[words.index("falling") + 1], "67")
        silence = float(words[words.index("silence") + 1])
        self.assertAlmostEqual(silence, 25, delta=4)  # 0.5 s of 2 s

    def test_a_folder_without_sentences_is_an_error(self):
        with tempfile.TemporaryDirectory() as tmp:
            result = self.run_prosody(tmp)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no voiced sentences", result.stdout)


if __name__ == "__main__":
    unittest.main()
