#!/usr/bin/env python3
"""Tests of lts_eval.py: python3 -m unittest discover -s bench/lts"""

import itertools
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest
from shutil import which as shutil_which

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import lts_eval as L  # noqa: E402

SCRIPT = os.path.join(HERE, "lts_eval.py")


def hexline(names):
    """Allophone names -> the hex list the project prints (with PA4 PA3)."""
    codes = [L.ALLOPHONE_CODE[n] for n in names.split()] + [3, 2]
    return "".join("0x%02X, " % c for c in codes)


def red(arpabet, **kw):
    return " ".join(L.reduce_phones(L.parse_arpabet(arpabet), **kw))


class AllophoneMapping(unittest.TestCase):
    def test_every_allophone_maps_into_the_cmu_phone_set(self):
        self.assertEqual(len(L.ALLOPHONES), 64)
        for code, (name, phones) in enumerate(L.ALLOPHONES):
            if code <= 4:
                self.assertEqual(phones, "", name)
            else:
                self.assertTrue(phones and set(phones.split()) <= L.CMU_PHONES, name)

    def test_words_in_hex(self):
        cases = [
            ("HH1 EH LL OW", "HH EH L OW"),              # hello; PA4 PA3 dropped
            ("BB1 EH EH DD1", "B EH D"),                 # doubled vowel counts once
            ("KK1 AR", "K AA R"),                        # car
            ("XR", "EH R"),                              # air
            ("FF OR", "F AO R"),                         # four
            ("HH1 YR", "HH IH R"),                       # here
            ("BB1 AA TT2 EL", "B AA T AH L"),            # bottle
            ("WH IH CH", "W IH CH"),                     # which
            ("BB1 AX TT2 ER1", "B AH T AH R"),           # butter: ER = AH R
            ("TT1 UW2", "T UW"), ("KK2 UW1 LL", "K UW L"),
        ]
        for names, want in cases:
            with self.subTest(names=names):
                got = L.reduce_phones(L.parse_hex(hexline(names)))
                self.assertEqual(" ".join(got), want)

    def test_literal_codes(self):
        # code numbers as the chip numbers them, so a slip in the table's order shows
        cases = [("0x1B, 0x07, 0x2D, 0x35, 0x03, 0x02, ", "HH EH L OW"),   # 27 7 45 53
                 ("0x30, 0x0C, 0x32, ", "W IH CH"),                        # 48 12 50
                 ("0x2F, 0x3A, 0x3B, 0x3C, 0x3E, ", "EH R AO R AA R IH R AH L"),
                 ("0x08, 0x29, 0x2A, 0x0E, 0x27, 0x33, 0x34", "K R AH R")]
        for line, want in cases:
            with self.subTest(line=line):
                self.assertEqual(" ".join(L.reduce_phones(L.parse_hex(line))), want)

    def test_hex_matches_dictionary_forms(self):
        # the chip spelling and the dictionary spelling reduce alike
        cases = [("WH IH CH", "HH W IH1 CH"), ("HH1 YR", "HH IY1 R"),
                 ("AX RR1 AW NN1 DD1", "ER0 AW1 N D"), ("FF OW RR1", "F AO1 R")]
        for names, cmu in cases:
            with self.subTest(names=names):
                self.assertEqual(L.reduce_phones(L.parse_hex(hexline(names))),
                                 L.reduce_phones(L.parse_arpabet(cmu)))

    def test_bad_hex_is_rejected(self):
        for line in ("0x40, ", "hello", "0x1B 0x", "27, 7"):
            with self.subTest(line=line):
                self.assertRaises(L.FormatError, L.parse_hex, line)
        self.assertEqual(L.parse_hex(""), [])
        self.assertEqual(L.parse_hex("0x03, 0x02, "), [])

    def test_er1_as_r(self):
        cases = [("ER1 EH DD1", "R EH D", "AH R EH D"),      # red
                 ("KK1 AA ER1", "K AA R", "K AA AH R"),      # car, r after a vowel
                 ("BB1 ER1 DD1", "B AH R D", "B AH R D"),    # bird: no vowel next to it
                 ("HH1 ER1", "HH AH R", "HH AH R"),          # her: the pauses are no vowel
                 ("FF ER2", "F AH R", "F AH R")]             # ER2 is never touched
        for names, with_flag, without in cases:
            with self.subTest(names=names):
                line = hexline(names)
                self.assertEqual(" ".join(L.reduce_phones(L.parse_hex(line, er1_as_r=True))),
                                 with_flag)
                self.assertEqual(" ".join(L.reduce_phones(L.parse_hex(line))), without)


class Reduction(unittest.TestCase):
    SAME = [
        ("B AH1 T AH0 R", "B AH1 T ER0"),          # AX R = ER
        ("AH0 R AW1 N D", "ER0 AW1 N D"),          # around, ER before a vowel
        ("AH0 ER0 AW1 N D", "ER0 AW1 N D"),        # AX ER1 ...
        ("HH ER1 R IY0", "HH ER1 IY0"),            # r written twice
        ("HH W EH1 R", "W EH1 R"),                 # wh
        ("HH IY1 R", "HH IH1 R"),                  # NEAR
        ("B EY1 R", "B EH1 R"),                    # SQUARE
        ("F OW1 R", "F AO1 R"),                    # FORCE
        ("P UW1 R", "P UH1 R"),                    # CURE
        ("B IY1 R D", "B IH1 R D"),                # NEAR before a consonant
        ("pau hh ax0 l ow1 pau", "HH AH L OW"),    # case, stress, pauses, AX
        ("B UH1 K K IY2 P ER0", "B UH K IY P ER"),  # repeats collapse
        ("B AA1 T EL", "B AA T AH L"),
    ]
    DIFFERENT = [
        ("R EH1 D", "ER1 EH1 D"),                  # red is not uh-red
        ("P AH0 R EY1 D", "P R EY1 D"),            # parade / prayed
        ("K AA1 T", "K AO1 T"),                    # cot / caught kept apart
        ("F AY1 ER0", "F AY1 R"),                  # fire: dictionary lists both
        ("HH IY1 R OW0", "HH IH1 R OW0"),          # prevocalic r: no merger
        ("T UW1 N", "T Y UW1 N"),
        ("R OW1 Z IH0 Z", "R OW1 Z AH0 Z"),        # reduced vowels kept apart
    ]

    def test_equivalences(self):
        for a, b in self.SAME:
            with self.subTest(a=a, b=b):
                self.assertEqual(red(a), red(b))

    def test_distinctions(self):
        for a, b in self.DIFFERENT:
            with self.subTest(a=a, b=b):
                self.assertNotEqual(red(a), red(b))

    def test_strict_keeps_only_the_symbol_mapping(self):
        self.assertNotEqual(red("B AH1 T AH0 R", strict=True), red("B AH1 T ER0", strict=True))
        self.assertEqual(red("pau hh ax0 l l ow1", strict=True), "HH AH L OW")

    def test_normal_form(self):
        samples = [p for pair in self.SAME + self.DIFFERENT for p in pair]
        samples += ["P L EY1 ER0", "M AW1 ER0", "IH1 R ER0", "HH IY1 ER0 R", "ER0 ER0"]
        prons = [L.parse_arpabet(s) for s in samples]
        if os.path.exists(L.CMUDICT):
            prons += [v for vs in L.load_cmudict(L.CMUDICT).values() for v in vs]
        for p in prons:
            once = L.reduce_phones(p)
            self.assertEqual(L.reduce_phones(list(once)), once, " ".join(p))


class Espeak(unittest.TestCase):
    def test_mnemonics(self):
        cases = [
            ("h_@_l_'oU", "HH AH L OW"),
            ("h@l'oU", "HH AH L OW"),            # without --sep
            ("b_'V_?_n-", "B AH T AH N"),        # button: glottal t, syllabic n
            ("b_'0_t#_@L", "B AA T AH L"),       # bottle
            ("f_'aI3", "F AY AH R"), ("f'aI3", "F AY AH R"),
            ("k_'A@", "K AA R"), ("'e@", "EH R"), ("h_'i@3", "HH IH R"),
            ("w_'3:_l_d", "W AH R L D"),
            ("D_'@2", "DH AH"),
            ("l_I_N_k_t 'I_n", "L IH NG K T IH N"),  # two words on one line
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(" ".join(L.reduce_phones(L.parse_espeak(text))), want)

    def test_unknown_symbol_never_matches(self):
        phones = L.parse_espeak("h_Q_'oU")
        self.assertIn("espeak:Q", phones)
        self.assertFalse(set(phones) <= L.CMU_PHONES)


class Scoring(unittest.TestCase):
    def test_levenshtein(self):
        for a, b, d in [("", "", 0), ("A B", "", 2), ("A B C", "A C", 1),
                        ("A B C", "C B A", 2), ("K AE T", "K AE T", 0)]:
            self.assertEqual(L.levenshtein(tuple(a.split()), tuple(b.split())), d, (a, b))

    def test_nearest_variant(self):
        ph = lambda s: tuple(s.split())
        cases = [("T AH", ["T UW", "T AH", "T IH"], 0, "T AH"),
                 ("D AH", ["T UW Z", "T AH"], 1, "T AH"),
                 ("T AH", ["T", "T AH N"], 1, "T AH N")]   # a tie goes to the longer
        for system, refs, dist, nearest in cases:
            with self.subTest(system=system, refs=refs):
                self.assertEqual(L.score_word(ph(system), [ph(r) for r in refs]),
                                 (dist, ph(nearest)))

    def test_weighted_and_unweighted_summaries(self):
        results = [L.Result("the", 8, "", ("DH", "AH"), [("DH", "AH")]),
                   L.Result("sat", 2, "", ("S", "EY", "T"), [("S", "AE", "T")])]
        tok = L.summarize(results, weighted=True)
        typ = L.summarize(results, weighted=False)
        self.assertAlmostEqual(tok["acc"], 0.8)
        self.assertAlmostEqual(tok["per"], 2 / 22)
        self.assertAlmostEqual(typ["acc"], 0.5)
        self.assertAlmostEqual(typ["near"], 1.0)
        self.assertAlmostEqual(typ["per"], 1 / 5)


class Sampling(unittest.TestCase):
    WORDS = ["".join(p) for p in itertools.product("abcdefgh", repeat=4)][:3000]
    WORDS += ["o'clock", "a.m.", "x2"]

    def test_sample_is_fixed_by_the_seed(self):
        a = L.dict_sample(self.WORDS, 1, 200)
        self.assertEqual(a, L.dict_sample(list(reversed(self.WORDS)), 1, 200))
        self.assertEqual(len(a), 200)
        self.assertTrue(all(w.isalpha() for w in a))
        self.assertNotEqual(set(a), set(L.dict_sample(self.WORDS, 2, 200)))

    def test_holdout_makes_samples_disjoint(self):
        a = set(L.dict_sample(self.WORDS, 1, 500))
        b = set(L.dict_sample(self.WORDS, 2, 500, holdout=[1]))
        self.assertEqual(len(b), 500)
        self.assertFalse(a & b)


MINI_DICT = """\
the DH AH
the(2) DH IY
cat K AE T
sat S AE T
don't D OW N T
air EH R
"""

# A fake pronouncing command: hex for a few words, 'sat' (one phone error) and
# "don't" (two) said wrongly.
FAKE_HEX = textwrap.dedent("""\
    import sys
    said = {"the": "DH1 AX", "cat": "KK1 AE TT2", "sat": "SS EY TT2",
            "don't": "DD1 AA NN1", "air": "XR"}
    names = %r
    for line in sys.stdin:
        codes = [names.index(n) for n in said[line.strip()].split()] + [3, 2]
        print("".join("0x%%02X, " %% c for c in codes))
    """) % [n for n, _ in L.ALLOPHONES]


def table(stdout):
    return [line for line in stdout.splitlines() if re.match(r"(common|dict) \(", line)]


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        d = self.tmp.name
        self.dict = os.path.join(d, "mini.dict")
        self.text = os.path.join(d, "text.txt")
        self.fake = os.path.join(d, "fake.py")
        with open(self.dict, "w") as f:
            f.write(MINI_DICT)
        with open(self.text, "w") as f:
            f.write("The cat sat.\nThe cat! Don't... zzyzx\n")
        with open(self.fake, "w") as f:
            f.write(FAKE_HEX)

    def tearDown(self):
        self.tmp.cleanup()

    def run_score(self, *args):
        return subprocess.run([sys.executable, SCRIPT, "score", "--cmudict", self.dict,
                               "--text", self.text] + list(args),
                              capture_output=True, text=True)

    def test_hex_command_scored_on_both_sets(self):
        tsv = os.path.join(self.tmp.name, "out.tsv")
        cmd = "%s %s" % (sys.executable, self.fake)
        p = self.run_score("--cmd", cmd, "--format", "hex", "--dict-size", "5",
                           "--worst", "3", "--tsv", tsv)
        self.assertEqual(p.returncode, 0, p.stderr)
        rows = {" ".join(line.split()[:2]): line.split() for line in table(p.stdout)}
        # tokens: the 2, cat 2, sat 1, don't 1 (zzyzx is not in the dictionary);
        # the dict set holds the 4 alphabetic headwords: the, cat, sat, air
        self.assertEqual(rows["common (tokens)"][2:], ["4", "6", "66.7%", "17.6%", "83.3%"])
        self.assertEqual(rows["common (types)"][2:], ["4", "4", "50.0%", "25.0%", "75.0%"])
        self.assertEqual(rows["dict (seed"][3:], ["4", "4", "75.0%", "10.0%", "100.0%"])
        worst = p.stdout.split("worst")[1].split()
        self.assertLess(worst.index("don't"), worst.index("sat"))
        with open(tsv) as f:
            lines = [line.rstrip("\n").split("\t") for line in f]
        self.assertEqual(lines[0][:5], ["set", "word", "weight", "correct", "errors"])
        sat = [r for r in lines if r[:2] == ["common", "sat"]][0]
        self.assertEqual(sat[2:6], ["1", "0", "1", "3"])
        self.assertEqual(sat[7:9], ["S EY T", "S AE T"])

    def test_fortune_folder_counts_each_text_once(self):
        folder = os.path.join(self.tmp.name, "fortunes")
        os.mkdir(folder)
        with open(os.path.join(folder, "cookie"), "w") as f:
            f.write("The cat sat.\n%\nThe cat.\n")
        with open(os.path.join(folder, "cookie.dat"), "wb") as f:
            f.write(b"\x00\x02the cat\x00")
        os.symlink("cookie", os.path.join(folder, "cookie.u8"))
        counts, files = L.common_counts([folder])
        self.assertEqual(counts, {"the": 2, "cat": 2, "sat": 1})
        self.assertEqual([os.path.basename(f) for f in files], ["cookie"])

    def test_oracle_scores_everything_right(self):
        p = self.run_score("--system", "cmudict", "--dict-size", "5")
        self.assertEqual(p.returncode, 0, p.stderr)
        accs = [line.split()[-3] for line in table(p.stdout)]
        self.assertEqual(accs, ["100.0%"] * 3)

    def test_command_with_wrong_line_count_fails(self):
        p = self.run_score("--cmd", "head -n 1", "--format", "arpabet", "--sets", "dict")
        self.assertNotEqual(p.returncode, 0)
        self.assertIn("one line per input line", p.stderr)

    def test_command_printing_no_hex_fails_clearly(self):
        p = self.run_score("--cmd", "cat", "--format", "hex", "--sets", "dict")
        self.assertNotEqual(p.returncode, 0)
        self.assertIn("not a hex allophone code", p.stderr)


class References(unittest.TestCase):
    def adapter(self, name, words):
        p = subprocess.run([sys.executable, SCRIPT, "adapter", name], input="\n".join(words) + "\n",
                           capture_output=True, text=True, check=True)
        return p.stdout.splitlines()

    def test_naive_adapter(self):
        self.assertEqual(self.adapter("naive", ["box", "don't"]), ["B AA K S", "D AA N T"])

    @unittest.skipUnless(shutil_which("espeak-ng"), "needs espeak-ng")
    def test_espeak_adapter_keeps_one_line_per_word(self):
        words = ["hello", "a", "vi", "mr", "linkedin", "world"]
        lines = self.adapter("espeak", words)
        self.assertEqual(len(lines), len(words))
        self.assertEqual(" ".join(L.reduce_phones(L.parse_espeak(lines[-1]))), "W AH R L D")

    @unittest.skipUnless(shutil_which("t2p"), "needs flite")
    def test_t2p_adapter(self):
        self.assertEqual([L.reduce_phones(L.parse_arpabet(x)) for x in self.adapter("t2p", ["hello"])],
                         [("HH", "AH", "L", "OW")])


if __name__ == "__main__":
    unittest.main()
