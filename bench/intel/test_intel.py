#!/usr/bin/env python3
"""Tests for intel.py.  Run: python3 -m unittest discover -s bench/intel

The parts that call sox and pocketsphinx are skipped where those are absent."""

import array
import contextlib
import io
import json
import math
import os
import shlex
import shutil
import sys
import tempfile
import time
import unittest
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import intel  # noqa: E402
import rendering  # noqa: E402  (beside the tools; intel puts its folder on the path)

HAVE_SOX = shutil.which("sox") is not None
HAVE_LISTENER = HAVE_SOX and shutil.which("pocketsphinx_batch") is not None and \
    os.path.exists(os.path.join(intel.DEFAULT_MODEL, "en-us.lm.bin"))
CMUDICT = os.path.join(intel.DEFAULT_MODEL, "cmudict-en-us.dict")
VOWELS = set("AA AE AH AO AW AY EH ER EY IH IY OW OY UH UW".split())

# A stand-in synthesizer: writes a stereo 22.05 kHz WAV of a tone with gaps of
# digital silence, fails on any text containing "bent", hangs on "sleep"
# (and leaves a child behind that hangs too).
FAKE_SYNTH = r'''
import sys, time, wave, math
wav = sys.argv[1]
text = " ".join(sys.argv[2:]) if len(sys.argv) > 2 else sys.stdin.read()
if "bent" in text:
    sys.stderr.write("cannot say bent\n")
    sys.exit(3)
if "sleep" in text:
    import subprocess
    child = subprocess.Popen(["sleep", "60"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(wav + ".child", "w") as f:
        f.write(str(child.pid))
    time.sleep(30)
frames = bytearray()
for i in range(2205 * (2 + len(text) // 10)):
    v = int(8000 * math.sin(i * 0.07)) if i % 4410 < 3000 else 0
    frames += v.to_bytes(2, "little", signed=True) * 2
with wave.open(wav, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(bytes(frames))
'''


def process_alive(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return "\nState:\tZ" not in f.read()      # a zombie is dead
    except FileNotFoundError:
        return False


class MaterialTest(unittest.TestCase):

    def test_mrt_sets(self):
        self.assertEqual(len(intel.MRT_SETS), 50)
        self.assertEqual(sum(p == "I" for p, _ in intel.MRT_SETS), 25)
        for position, words in intel.MRT_SETS:
            self.assertEqual(len(set(words.split())), 6, words)

    @unittest.skipUnless(os.path.exists(CMUDICT), "no pocketsphinx dictionary")
    def test_mrt_positions_agree_with_pronunciations(self):
        # An initial set shares everything after the onset consonant, a final
        # set everything before the coda consonant.
        dictionary = intel.read_dictionary(CMUDICT)
        for word, prons in intel.EXTRA_PRONUNCIATIONS.items():
            dictionary.setdefault(word, list(prons))
        for position, words in intel.MRT_SETS:
            # AO as AA: the dictionary gives "raw" AA and "law" AO.
            phones = [dictionary[w][0].replace("AO", "AA").split() for w in words.split()]
            rimes = {tuple(p[1:] if p[0] not in VOWELS else p) for p in phones}
            bodies = {tuple(p[:-1] if p[-1] not in VOWELS else p) for p in phones}
            # "tear" is T EH R in the dictionary; the MRT means T IH R.
            expected = "I" if len(rimes) == 1 else "F" if len(bodies) == 1 or "tear" in words else "?"
            self.assertEqual(position, expected, words)

    @unittest.skipUnless(os.path.exists(CMUDICT), "no pocketsphinx dictionary")
    def test_every_grammar_word_has_a_pronunciation(self):
        with tempfile.TemporaryDirectory() as tmp:
            dictionary = intel.read_dictionary(CMUDICT)
            intel.write_mrt_files(tmp, dictionary)      # exits if a word is missing
            intel.write_number_files(tmp, dictionary)
            with open(os.path.join(tmp, "numbers.dict")) as f:
                number_words = {line.split()[0] for line in f}
            for n in intel.number_list():
                for word in intel.number_words(n).split():
                    self.assertIn(word, number_words)

    def test_harvard_lists(self):
        sentences = [s for lst in intel.HARVARD_LISTS for s in lst]
        self.assertEqual([len(lst) for lst in intel.HARVARD_LISTS], [10] * 10)
        self.assertEqual(len(set(sentences)), 100)

    def test_number_words(self):
        table = [
            (0, "zero"), (7, "seven"), (13, "thirteen"), (20, "twenty"),
            (58, "fifty eight"), (100, "one hundred"), (105, "one hundred and five"),
            (110, "one hundred and ten"), (999, "nine hundred and ninety nine"),
            (1000, "one thousand"), (1005, "one thousand and five"),
            (1100, "one thousand one hundred"),
            (40017, "forty thousand and seventeen"),
            (700206, "seven hundred thousand two hundred and six"),
            (1000001, "one million and one"),
            (12345678, "twelve million three hundred and forty five thousand "
                       "six hundred and seventy eight"),
        ]
        for n, words in table:
            with self.subTest(n=n):
                self.assertEqual(intel.number_words(n), words)
        with self.assertRaises(ValueError):
            intel.number_words(-1)

    def test_number_items(self):
        numbers = intel.number_list()
        self.assertEqual(numbers, intel.number_list())     # same 40 every run
        self.assertEqual(len(numbers), 40)
        for low, high in intel.NUMBER_BANDS:
            self.assertEqual(sum(low <= n <= high for n in numbers), 8)
        items = intel.build_items(["numbers"])
        self.assertTrue(all(i["text"] == "{:,}".format(int(i["id"].split("-")[2]))
                            for i in items))
        words = intel.build_items(["numbers"], numbers_as="words")
        self.assertTrue(all(i["text"] == i["reference"] for i in words))


class ScoringTest(unittest.TestCase):

    def test_normalise_words(self):
        table = [
            ("It's easy, isn't it?", ["its", "easy", "isnt", "it"]),
            ("well-oiled  WHEELS.", ["well", "oiled", "wheels"]),
            ("the(2) man's fall", ["the", "mans", "fall"]),
            ("", []),
        ]
        for text, words in table:
            self.assertEqual(intel.normalise_words(text), words)

    def test_edit_counts(self):
        table = [  # reference, hypothesis, (substitutions, deletions, insertions)
            ("a b c", "a b c", (0, 0, 0)),
            ("a b c", "a x c", (1, 0, 0)),
            ("a b c", "a c", (0, 1, 0)),
            ("a b c", "a b b c", (0, 0, 1)),
            ("a b c", "", (0, 3, 0)),
            ("", "a b", (0, 0, 2)),
            ("the birch canoe slid", "birch canoe slid on", (0, 1, 1)),
        ]
        for ref, hyp, counts in table:
            with self.subTest(ref=ref, hyp=hyp):
                self.assertEqual(intel.edit_counts(ref.split(), hyp.split()), counts)

    def test_score_words(self):
        table = [  # reference, hypothesis, ignored words, errors
            ("He ran half way to the store.", "he ran halfway to the store", (), 0),
            ("Place a rosebush near the steps.", "place a rose bush near the steps", (), 0),
            ("The hogs were fed.", "the dogs were fed", (), 1),
            ("one thousand and five", "one thousand five", ("and",), 0),
            ("one thousand and five", "one thousand five", (), 1),
            ("A tusk is used.", "", (), 4),
        ]
        for ref, hyp, ignore, errors in table:
            with self.subTest(hyp=hyp):
                self.assertEqual(intel.score_words(ref, hyp, ignore)["errors"], errors)

    def test_mrt_answer(self):
        choices = "went sent bent dent tent rent".split()
        self.assertEqual(intel.mrt_answer("would you write dent now", choices), "dent")
        self.assertIsNone(intel.mrt_answer("", choices))
        self.assertIsNone(intel.mrt_answer("would you write now", choices))

    def test_parse_hyp_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "x.hyp")
            with open(path, "w") as f:
                f.write("would you write went now (mrt-01-1-went -3381)\n"
                        " (mrt-01-3-bent -4569)\n"
                        "one two (numbers-01-12 -10 -20 -30)\n"
                        "garbage line\n")
            self.assertEqual(intel.parse_hyp_file(path), {
                "mrt-01-1-went": "would you write went now", "mrt-01-3-bent": "",
                "numbers-01-12": "one two"})
            self.assertEqual(intel.parse_hyp_file(os.path.join(tmp, "absent")), {})


class RenderTest(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.synth = os.path.join(self.dir, "synth.py")
        with open(self.synth, "w") as f:
            f.write(FAKE_SYNTH)
        os.makedirs(os.path.join(self.dir, "16k"))

    def tearDown(self):
        self.tmp.cleanup()

    def template(self, tail="{wav} {text}"):
        return "%s %s %s" % (shlex.quote(sys.executable), shlex.quote(self.synth), tail)

    def test_render_command_keeps_text_one_literal_argument(self):
        argv = rendering.render_command("say --out={wav} -t {text}", "it's $(rm x); {wav}", "a b.wav")
        self.assertEqual(argv, ["say", "--out=a b.wav", "-t", "it's $(rm x); {wav}"])

    def test_render_outcomes(self):
        table = [  # template tail, text, ok, error fragment
            ("{wav} {text}", "would you write went now", True, None),
            ("{wav}", "text on standard input", True, None),
            ("{wav} {text}", "would you write bent now", False, "exit status 3: cannot say bent"),
            ("{wav} {text}", "sleep", False, "timed out"),
        ]
        for n, (tail, text, ok, error) in enumerate(table):
            with self.subTest(text=text):
                item = {"id": "item-%d" % n, "text": text}
                intel.render(item, self.template(tail), self.dir, timeout_s=3)
                self.assertEqual(item["render_ok"], ok)
                if error:
                    self.assertIn(error, item["render_error"])
        # The timeout ended the synthesizer's own child too.
        with open(os.path.join(self.dir, "item-3.wav.child")) as f:
            child = int(f.read())
        deadline = time.monotonic() + 3
        while process_alive(child) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(process_alive(child))
        item = {"id": "silent", "text": "x"}
        intel.render(item, "true {wav}", self.dir, timeout_s=3)
        self.assertEqual(item["render_error"], "no audio written")
        item = {"id": "absent", "text": "x"}
        intel.render(item, "/nonexistent/synth {wav}", self.dir, timeout_s=3)
        self.assertIn("could not run", item["render_error"])

    @unittest.skipUnless(HAVE_SOX, "no sox")
    def test_convert_makes_recogniser_input(self):
        item = {"id": "conv", "text": "a test sentence of some length"}
        intel.render(item, self.template(), self.dir, timeout_s=20)
        intel.convert_item(item, self.dir)
        path = os.path.join(self.dir, "16k", "conv.wav")
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data[36:40], b"data")                 # 44-byte header
        with wave.open(path) as w:
            self.assertEqual((w.getnchannels(), w.getsampwidth(), w.getframerate()), (1, 2, 16000))
            samples = w.readframes(w.getnframes())
        self.assertAlmostEqual(item["audio_seconds"], len(samples) / 32000, places=3)
        self.assertNotIn(b"\0\0" * 32, samples)                # no digital silence left
        intel.convert_item(dict(item), self.dir)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data)                   # repeatable

    @unittest.skipUnless(HAVE_SOX, "no sox")
    def test_noise_floor_is_the_same_for_every_system(self):
        # Two systems say the same item differently.  With a floor, each
        # listener copy holds what it holds without one plus one and the same
        # noise, at the level asked for.
        level = -66.0
        noises = []
        for n, text in enumerate(("a short text", "another, rather longer text for the same item")):
            out = os.path.join(self.dir, "system-%d" % n)
            os.makedirs(os.path.join(out, "16k"))
            copies = []
            for floor in (None, level):
                item = {"id": "harvard-01-01", "text": text}
                intel.render(item, self.template(), out, timeout_s=20)
                intel.convert_item(item, out, noise_floor_dbfs=floor)
                with wave.open(os.path.join(out, "16k", "harvard-01-01.wav")) as w:
                    copies.append(array.array("h", w.readframes(w.getnframes())))
            self.assertEqual(len(copies[0]), len(copies[1]))
            noises.append([a - b for a, b in zip(copies[1], copies[0])])
        self.assertNotEqual(len(noises[0]), len(noises[1]))
        self.assertEqual(noises[0], noises[1][:len(noises[0])])
        rms = math.sqrt(sum(v * v for v in noises[1]) / len(noises[1]))
        self.assertAlmostEqual(20 * math.log10(rms / 32768), level, delta=0.2)
        with contextlib.redirect_stderr(io.StringIO()), self.assertRaises(SystemExit):
            intel.parse_args(["--render", "x {wav}", "--out", "o", "--noise-floor", "-6"])

    @unittest.skipUnless(HAVE_SOX, "no sox")
    def test_convert_failure_counts_as_render_failure(self):
        with open(os.path.join(self.dir, "bad.wav"), "wb") as f:
            f.write(b"RIFF" + b"\x07" * 200)
        item = {"id": "bad", "render_ok": True}
        intel.convert_item(item, self.dir)
        self.assertFalse(item["render_ok"])
        self.assertIn("conversion failed", item["render_error"])

    @unittest.skipUnless(HAVE_LISTENER, "no pocketsphinx or sox")
    def test_whole_run_survives_failing_items(self):
        out = os.path.join(self.dir, "out")
        stdout = io.StringIO()
        with contextlib.redirect_stdout(stdout):
            intel.main(["--render", self.template(), "--out", out, "--tests", "mrt,numbers",
                        "--limit", "6", "--timeout", "10"])
        with open(os.path.join(out, "results.json")) as f:
            report = json.load(f)
        self.assertEqual(len(report["items"]), 12)
        bent = [i for i in report["items"] if i["reference"] == "bent"][0]
        self.assertFalse(bent["render_ok"])
        self.assertFalse(bent["correct"])
        rendered = [i for i in report["items"] if i["render_ok"]]
        self.assertEqual(len(rendered), 11)
        self.assertTrue(all("hypothesis" in i for i in rendered))
        self.assertEqual(report["totals"]["mrt"]["render_failures"], 1)
        self.assertEqual(report["timing"]["render_failures"], 1)
        self.assertIn("MRT, all sets", stdout.getvalue())


if __name__ == "__main__":
    unittest.main()
