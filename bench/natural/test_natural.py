#!/usr/bin/python3
"""Tests for natural.py on signals whose answers are known.

Run: python3 -m unittest discover -s bench/natural   (Python with numpy)"""

import contextlib
import io
import json
import os
import shlex
import struct
import sys
import tempfile
import unittest
import unittest.mock

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import natural  # noqa: E402

SR = natural.ANALYSIS_RATE_HZ


def pulse_train(f0_hz, seconds, amplitude=0.5):
    """Pulses of the given amplitude at the sample nearest each period."""
    x = np.zeros(int(seconds * SR))
    x[np.round(np.arange(0, len(x) - 0.5, SR / f0_hz)).astype(int)] = amplitude
    return x


def voice(f0_hz, amplitude=0.3):
    """A band-limited source with a speech-like tilt, following an F0
    contour given per sample: harmonics of falling strength below 7.5 kHz."""
    f0_hz = np.asarray(f0_hz, float)
    phase = 2 * np.pi * np.cumsum(f0_hz) / SR
    x = sum(np.where(h * f0_hz < 7500, np.sin(h * phase) / h ** 1.5, 0) for h in range(1, 70))
    return amplitude * x / np.abs(x).max()


def resonate(x, centre_hz, bandwidth_hz=120.0):
    """Two-pole resonator whose centre may move sample by sample."""
    centre = np.broadcast_to(np.asarray(centre_hz, float), x.shape)
    r = np.exp(-np.pi * bandwidth_hz / SR)
    y = np.zeros_like(x)
    y1 = y2 = 0.0
    for i, v in enumerate(x):
        y0 = v + 2 * r * np.cos(2 * np.pi * centre[i] / SR) * y1 - r * r * y2
        y[i], y2, y1 = y0, y1, y0
    return 0.5 * y / np.abs(y).max()


class SignalTest(unittest.TestCase):

    def test_pulse_train_is_periodic_and_static(self):
        # At 100 Hz the period divides the 10 ms hop, so every frame is the
        # same: no change at all.  At other rates the window sees the train
        # at other phases, which must still count as standing still.
        m = natural.measure_signal(pulse_train(100, 1.0), SR)
        self.assertAlmostEqual(m["f0_median_hz"], 100, delta=0.2)
        self.assertGreater(m["hnr_db_median"], 35)
        change = m["_pool"]["change"]
        self.assertGreater(len(change), 80)
        self.assertLess(change.max(), 1e-6)
        for f0 in (117.0, 137.3, 185.0):
            with self.subTest(f0=f0):
                m = natural.measure_signal(resonate(pulse_train(f0, 1.0), 700), SR)
                self.assertAlmostEqual(m["f0_median_hz"], f0, delta=0.01 * f0)
                self.assertEqual(m["static_percent"], 100.0)
        # The spectrum is compared after its level is taken out: a train
        # whose level swings by +-6 dB five times a second (up to 1.9 dB
        # from one frame to the next) still stands still.
        swing = 10 ** (6 * np.sin(2 * np.pi * 5 * np.arange(SR) / SR) / 20)
        m = natural.measure_signal(pulse_train(100, 1.0) * swing, SR)
        self.assertEqual(m["static_percent"], 100.0)

    def test_harmonicity_measures_the_noise(self):
        # Periodic plus white noise S/N dB under it scores about S/N; the
        # estimator works at fractional periods (150 Hz: 106.7 samples).
        rng = np.random.default_rng(7)
        periodic = voice(np.full(SR, 150.0))
        lag = np.full(90, SR / 150.0)
        for snr in (0.0, 10.0, 20.0):
            noise = rng.normal(size=SR)
            noise *= np.sqrt(np.mean(periodic ** 2) / np.mean(noise ** 2)) * 10 ** (-snr / 20)
            frames = natural.frames_of(periodic + noise, 640, 160)[:90]
            with self.subTest(snr=snr):
                self.assertAlmostEqual(np.median(natural.harmonicity_db(frames, lag)), snr, delta=1.5)
        frames = natural.frames_of(periodic, 640, 160)[:90]
        self.assertGreater(np.median(natural.harmonicity_db(frames, lag)), 30)
        frames = natural.frames_of(rng.normal(scale=0.1, size=SR), 640, 160)[:90]
        self.assertLess(np.median(natural.harmonicity_db(frames, lag)), -3)

    def test_white_noise_is_no_voice(self):
        m = natural.measure_signal(np.random.default_rng(3).normal(scale=0.1, size=2 * SR), SR)
        self.assertEqual((m["voiced_frames"], m["vowel_like_frames"]), (0, 0))
        self.assertIsNone(m["hnr_db_median"])
        self.assertIsNone(m["static_percent"])
        self.assertIsNone(m["f0_range_st"])

    def test_gliding_sine_is_not_static(self):
        t = np.arange(SR) / SR
        steady = 0.5 * np.sin(2 * np.pi * 1000 * t)
        glide = 0.5 * np.sin(2 * np.pi * (500 * t + 1500 * t ** 2))   # 500 to 3500 Hz in 1 s
        centres = np.arange(320, SR - 320, 160)
        pairs = [(i - 1, i) for i in range(1, len(centres))]
        for x, static in ((steady, True), (glide, False)):
            change = natural.spectral_change_db(natural.flux_band_spectra(x, SR, centres), pairs)
            with self.subTest(static=static):
                if static:
                    self.assertLess(change.max(), 0.1)
                else:
                    self.assertGreater(np.mean(change >= natural.STATIC_CHANGE_DB), 0.9)

    def test_moving_formant_is_not_static_and_noise_is_no_movement(self):
        # One voiced source and first formant; a second formant that stays at
        # 1500 Hz, or one that sweeps between 900 and 2400 Hz at 75 Hz per
        # 10 ms (the speed of a diphthong).  White noise 30 dB under the
        # still voice leaves it still: noise in the weak bands is no movement.
        source = resonate(pulse_train(110, 1.2), 500)
        t = np.arange(len(source)) / SR
        sweep = 900 + 1500 * (1 - np.abs((t / 0.4) % 1 * 2 - 1))
        still_voice = resonate(source, 1500)
        noise = np.random.default_rng(2).normal(size=len(source))
        noise *= np.sqrt(np.mean(still_voice ** 2) / np.mean(noise ** 2)) * 10 ** (-30 / 20)
        still = natural.measure_signal(still_voice, SR)
        noisy = natural.measure_signal(still_voice + noise, SR)
        moving = natural.measure_signal(resonate(source, sweep), SR)
        self.assertGreater(moving["voiced_frames"], 100)
        self.assertEqual(still["static_percent"], 100.0)
        self.assertGreater(noisy["static_percent"], 90.0)
        self.assertLess(moving["static_percent"], 10.0)
        self.assertGreater(np.median(moving["_pool"]["change"]), 1.2)

    def test_pitch_contours(self):
        # 1.5 s of voice on four contours.  The track follows each within 2 %;
        # the end movement and the range come out as on the true contour; a
        # final fall counts as a fall and a final rise as a rise.
        n = int(1.5 * SR)
        tail = np.clip((np.arange(n) - 1.1 * SR) / (0.4 * SR), 0, 1)
        contours = {"level": np.full(n, 120.0),
                    "final fall": 120 * 2 ** (-0.5 * tail),
                    "final rise": 120 * 2 ** (0.5 * tail),
                    "declining": np.geomspace(140, 100, n)}
        ends = {}
        for name, f0 in contours.items():
            with self.subTest(name):
                track = natural.PitchTrack(voice(f0), SR)
                self.assertGreater(track.voiced.mean(), 0.9)
                truth = np.where(track.voiced, f0[track.starts + track.length // 2], np.nan)
                self.assertLess(np.nanmax(np.abs(track.f0 / truth - 1)), 0.02)
                ends[name] = natural.end_movement_st(track.f0)
                self.assertAlmostEqual(ends[name], natural.end_movement_st(truth), delta=0.3)
                self.assertAlmostEqual(natural.f0_range_st(track.f0), natural.f0_range_st(truth), delta=0.2)
        self.assertLess(abs(ends["level"]), 0.1)
        self.assertLess(ends["final fall"], -3)
        self.assertGreater(ends["final rise"], 3)
        self.assertLess(ends["declining"], natural.FALL_ST)

    def test_onsets_and_offsets(self):
        # 0.4 s of voice between silences: switched on and off at full level,
        # or faded in and out over 60 ms.  After it, a noise floor that
        # flickers over the silence threshold, and a burst of it 6 dB louder:
        # neither is an onset, nor keeps the fade from being an offset.
        body = voice(np.full(int(0.4 * SR), 120.0))
        gap = np.zeros(int(0.2 * SR))
        ramp = np.sin(np.linspace(0, np.pi / 2, int(0.06 * SR))) ** 2
        faded = body.copy()
        faded[:len(ramp)] *= ramp
        faded[-len(ramp):] *= ramp[::-1]
        threshold = natural.level_db(natural.frames_of(body, 160, 160)).max() - natural.SILENCE_DB
        floor = np.random.default_rng(5).normal(scale=10 ** ((threshold - 1) / 20), size=int(0.3 * SR))
        floor[2000:2160] *= 2
        self.assertTrue((natural.level_db(natural.frames_of(floor, 32, 32)) > threshold).any())
        rises, falls = natural.edge_times_ms(np.concatenate([gap, body, gap, faded, floor]), SR)
        self.assertEqual((len(rises), len(falls)), (2, 2))
        self.assertLessEqual(rises[0], natural.FAST_EDGE_MS)
        self.assertLessEqual(falls[1], natural.FAST_EDGE_MS)     # offsets come last to first
        self.assertTrue(30 <= rises[1] <= 60, rises)
        self.assertTrue(30 <= falls[0] <= 60, falls)

    def test_speech_span_and_silence(self):
        tone = 0.3 * np.sin(2 * np.pi * 200 * np.arange(SR) / SR)
        x = np.concatenate([np.zeros(int(0.3 * SR)), tone, np.zeros(SR // 2), tone, np.zeros(SR // 5)])
        span, frames, silent = natural.speech_span(x, SR)
        self.assertAlmostEqual(span, 2.5, delta=0.011)
        self.assertAlmostEqual(silent / frames, 0.2, delta=0.01)


class AudioTest(unittest.TestCase):

    def write(self, path, data, rate, channels, bits, tag=1, extensible=False):
        block = channels * bits // 8
        fmt = struct.pack("<HHIIHH", 0xFFFE if extensible else tag, channels, rate, rate * block, block, bits)
        if extensible:
            fmt += struct.pack("<HHI", 22, bits, 0) + struct.pack("<H", tag) + b"\x00" * 14
        with open(path, "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
            f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
            f.write(b"LIST" + struct.pack("<I", 3) + b"abc\x00")        # odd chunk, padded
            f.write(b"data" + struct.pack("<I", len(data)) + data)

    def test_read_wav_formats(self):
        x = 0.5 * np.sin(np.arange(2000) * 0.05)
        stereo = np.stack([x, x], axis=1)
        cases = [  # name, bytes, channels, bits, tag, extensible, tolerance
            ("pcm16 stereo", (stereo * 32767).astype("<i2").tobytes(), 2, 16, 1, False, 1e-4),
            ("pcm8", (x * 127 + 128).astype(np.uint8).tobytes(), 1, 8, 1, False, 2e-2),
            ("pcm24", b"".join(int(v * 8388607).to_bytes(3, "little", signed=True) for v in x), 1, 24, 1, False, 1e-6),
            ("float32 extensible", x.astype("<f4").tobytes(), 1, 32, 3, True, 1e-6),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "x.wav")
            for name, data, channels, bits, tag, ext, tol in cases:
                with self.subTest(name):
                    self.write(path, data, 22050, channels, bits, tag, ext)
                    y, rate = natural.read_wav(path)
                    self.assertEqual((rate, len(y)), (22050, len(x)))
                    self.assertLess(np.max(np.abs(y - x)), tol)
            with open(path, "wb") as f:
                f.write(b"RIFF\x00\x00\x00\x00WAVEjunk")
            with self.assertRaises(ValueError):
                natural.read_wav(path)

    def test_resample(self):
        for rate in (22050, 8000, 44100):
            t = np.arange(rate) / rate
            x = 0.5 * np.sin(2 * np.pi * 1000 * t) + (0.3 * np.sin(2 * np.pi * 9000 * t) if rate > 18000 else 0)
            y = natural.resample(x, rate)
            with self.subTest(rate=rate):
                self.assertEqual(len(y), SR)
                spectrum = np.abs(np.fft.rfft(y[2000:-2000] * np.hanning(SR - 4000)))
                freq = np.fft.rfftfreq(SR - 4000, 1 / SR)
                self.assertAlmostEqual(freq[np.argmax(spectrum)], 1000, delta=5)
                self.assertAlmostEqual(np.sqrt(np.mean(y[2000:-2000] ** 2)), 0.5 / np.sqrt(2), delta=0.005)
                # Nothing of the 9 kHz tone folds down under 8 kHz.
                self.assertLess(spectrum[(freq > 6000)].max(), 1e-3 * spectrum.max())
                # A file that ends loud does not ring into its silent start.
                late = np.where(t >= 0.5, x, 0.0)
                self.assertLess(np.abs(natural.resample(late, rate)[:SR // 10]).max(), 1e-3)


class MaterialTest(unittest.TestCase):

    def check_composition(self, sentences):
        kinds = [s["kind"] for s in sentences]
        self.assertEqual((len(sentences), kinds.count("question"), kinds.count("exclamation")), (30, 5, 3))
        self.assertGreaterEqual(sum("," in s["text"] for s in sentences), 6)
        self.assertGreaterEqual(sum(s["words"] >= 25 for s in sentences), 3)
        self.assertEqual(len({s["text"] for s in sentences}), 30)
        for s in sentences:
            self.assertRegex(s["text"], r"^[A-Z][A-Za-z ,']+[.?!]$")

    def test_public_material(self):
        self.check_composition(natural.load_material("public"))
        # A copy of the tool without the held-out file says so.
        with unittest.mock.patch.object(natural, "HELDOUT_FILE", os.path.join(tempfile.gettempdir(), "absent.txt")):
            with self.assertRaises(SystemExit):
                natural.load_material("heldout")

    @unittest.skipUnless(os.path.exists(natural.HELDOUT_FILE), "held-out material not shipped here")
    def test_heldout_material(self):
        public, heldout = natural.load_material("public"), natural.load_material("heldout")
        self.check_composition(heldout)
        self.assertFalse({s["text"] for s in public} & {s["text"] for s in heldout})
        self.assertNotEqual(natural.material_digest(public), natural.material_digest(heldout))
        # Taken once: if this fails the held-out material has changed, and
        # profiles taken on it before no longer compare with new ones.
        self.assertEqual(natural.material_digest(heldout), "9ed5227f5f4a2a1f")


# A stand-in synthesizer: 22.05 kHz stereo 16-bit voice with a few words'
# worth of syllables; the pitch falls at the end of a statement and rises at
# the end of a question.  It fails on any text containing "umbrella".
FAKE_SYNTH = r'''
import math, sys, wave
wav = sys.argv[1]
text = " ".join(sys.argv[2:]) if len(sys.argv) > 2 else sys.stdin.read().strip()
if "umbrella" in text:
    sys.exit("cannot say umbrella")
rate, words = 22050, len(text.split())
n = int(rate * (0.25 * words + 0.3))
out, phase = bytearray(), 0.0
for i in range(n):
    t = i / rate
    end = min(max((t - (n / rate - 0.5)) / 0.4, 0.0), 1.0)
    f0 = 120 * 2 ** ((0.4 if text.endswith("?") else -0.4) * end)
    phase += 2 * math.pi * f0 / rate
    syllable = math.sin(math.pi * ((t / 0.25) % 1)) if t < 0.25 * words else 0.0
    v = syllable * sum(math.sin(h * phase) / h ** 1.5 for h in range(1, 12))
    out += int(6000 * v).to_bytes(2, "little", signed=True) * 2
with wave.open(wav, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(out))
'''


class RunTest(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.synth = os.path.join(self.tmp.name, "synth.py")
        with open(self.synth, "w") as f:
            f.write(FAKE_SYNTH)

    def tearDown(self):
        self.tmp.cleanup()

    def run_main(self, *args):
        stdout = io.StringIO()
        with contextlib.redirect_stdout(stdout):
            natural.main(list(args))
        return stdout.getvalue()

    def test_whole_run_against_an_anchor(self):
        template = "%s %s {wav}" % (shlex.quote(sys.executable), shlex.quote(self.synth))
        anchor = os.path.join(self.tmp.name, "anchor")
        out = os.path.join(self.tmp.name, "run")
        self.run_main("--render", template + " {text}", "--out", anchor, "--name", "anchor", "--jobs", "4")
        # The same synthesizer again, with the text on standard input.
        text = self.run_main("--render", template, "--out", out, "--anchor", anchor, "--jobs", "4")
        with open(os.path.join(out, "results.json")) as f:
            report = json.load(f)
        failed = [s for s in report["sentences"] if not s["render_ok"]]
        self.assertEqual([s["text"][:9] for s in failed], ["He left h"])
        self.assertIn("cannot say umbrella", failed[0]["render_error"])
        self.assertEqual((report["counts"]["sentences"], report["counts"]["rendered"]), (30, 29))
        p = report["profile"]
        self.assertEqual(p["statements_falling_percent"], 100.0)
        self.assertGreater(p["question_end_st"], natural.RISE_ST)
        self.assertLess(p["statement_end_st"], natural.FALL_ST)
        self.assertAlmostEqual(p["words_per_minute"], 240, delta=15)
        # 22.05 kHz audio: every band of the long-term spectrum is there.
        self.assertTrue(all(p[m.key] is not None for m in natural.MEASURES if m.group == "source"))
        # Against itself the anchor is at distance zero on every measure.
        self.assertEqual(set(report["anchor"]["difference"].values()), {0.0})
        self.assertEqual(report["anchor"]["distance"]["overall"], 0.0)
        self.assertIn("distance to anchor, in steps", text)
        self.assertIn("1 sentences failed", text)
        # Measured again from its files, the run keeps its command and figures.
        self.run_main("--no-render", "--out", out, "--anchor", anchor)
        with open(os.path.join(out, "results.json")) as f:
            again = json.load(f)
        self.assertEqual((again["name"], again["material"]), (template, "public"))
        self.assertEqual(again["profile"], p)
        # Another material's anchor is refused.
        with open(os.path.join(anchor, "results.json")) as f:
            other = json.load(f)
        other["material_digest"] = "0" * 16
        with open(os.path.join(anchor, "results.json"), "w") as f:
            json.dump(other, f)
        with self.assertRaises(SystemExit):
            self.run_main("--no-render", "--out", out, "--anchor", anchor)
        # A run in which nothing was rendered fails.
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            status = natural.main(["--render", "false {wav}", "--out", os.path.join(self.tmp.name, "none"),
                                   "--jobs", "4"])
        self.assertEqual(status, 1)
        # A table with a column for each run, the distances for the one with
        # an anchor.
        table = self.run_main("--table", anchor, out).splitlines()
        rows = {tuple(c.strip() for c in line.strip("|").split("|")[:2]): line.strip("|").split("|")[2:]
                for line in table if line.startswith("| ")}
        self.assertEqual([c.strip() for c in rows[("group", "measure")]], ["anchor", template])
        self.assertEqual([c.strip() for c in rows[("distance", "overall (steps)")]], ["-", "0.00"])
        self.assertEqual(len(rows), 2 + len(natural.MEASURES) + len(natural.GROUPS) + 1)


if __name__ == "__main__":
    unittest.main()
