#!/usr/bin/env python3
"""The Python module tellora against the command that the same build made.

    test_tellora.py TELLORA_COMMAND        (with the module on PYTHONPATH and TELLORA_PHONEMES set)
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
import wave

import tellora

COMMAND = sys.argv.pop(1)

TEXTS = {
    "a word": "hello",
    "punctuation and numbers": "Hello, world! It's 3:45 on 12/25, isn't it?",
    "lines": "first line\nsecond line\n\nfourth, after an empty one\n",
    "carriage returns": "one\r\ntwo\r\n",
    "accents (UTF-8)": "Café naïve façade",
    "a line longer than one translation": "the quick brown fox jumps over the lazy dog " * 20,
    "nothing": "",
}


def command(*arguments, text=None):
    run = subprocess.run([COMMAND, *arguments], input=text, capture_output=True, check=True)
    return run.stdout


class TextToCodes(unittest.TestCase):
    def test_hex_is_what_the_command_prints_for_the_same_text(self):
        for label, text in TEXTS.items():
            with self.subTest(label):
                printed = command("hex", text=text.encode()).decode()
                self.assertEqual(tellora.hex(text), printed[:-1] if printed else "")

    def test_codes_and_names_are_the_commands(self):
        for label, text in TEXTS.items():
            if "\n" in text or not text:
                continue
            with self.subTest(label):
                shown = json.loads(command("hex", "--format", "json", text))
                self.assertEqual(tellora.codes(text), shown["codes"])
                self.assertEqual(tellora.names(text), shown["names"])

    def test_both_ways_of_pronouncing_and_the_users_words_are_the_commands(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        words = os.path.join(folder.name, "words.txt")
        with open(words, "w") as out:
            out.write("tellora  TT2 EH LL OR AX\n")
        text = "The colonel read Tellora's letter."
        for pronounce in ("rules", "dictionary"):
            for given, arguments in (({}, []), ({"words": words}, ["--words", words])):
                with self.subTest(pronounce=pronounce, words=bool(given)):
                    options = ["--pronounce", pronounce, *arguments]
                    shown = json.loads(command("hex", "--format", "json", *options, text))
                    self.assertEqual(tellora.codes(text, pronounce, **given), shown["codes"])
                    printed = command("hex", *options, text=text.encode()).decode()
                    self.assertEqual(tellora.hex(text, pronounce, **given), printed[:-1])
        self.assertNotEqual(tellora.codes("colonel"), tellora.codes("colonel", "dictionary"))
        self.assertEqual(tellora.names("tellora", words=words)[:5], ["TT2", "EH", "LL", "OR", "AX"])

    def test_every_line_of_a_text_gives_its_codes_in_turn(self):
        self.assertEqual(tellora.codes("hello\nworld"),
                         tellora.codes("hello") + tellora.codes("world"))

    def test_bytes_that_are_not_utf8_are_read_as_latin1(self):
        self.assertEqual(tellora.codes("café".encode("latin-1")), tellora.codes("café"))

    def test_the_allophone_table(self):
        table = tellora.allophones()
        self.assertEqual([a.code for a in table], list(range(64)))
        self.assertEqual(len({a.name for a in table}), 64)
        self.assertEqual(len({a.token for a in table}), 64)
        shown = json.loads(command("hex", "--format", "json", "hello"))
        self.assertEqual([table[code].name for code in shown["codes"]], shown["names"])
        self.assertEqual([table[code].duration_ms for code in shown["codes"]], shown["durations"])


class Speech(unittest.TestCase):
    VOICES = {
        "samples": ({}, []),
        "smooth": ({"voice": "smooth"}, ["--voice", "smooth"]),
        "smooth, fast and high": ({"voice": "Smooth", "rate": 250, "pitch": 160},
                                  ["--voice", "smooth", "--rate", "250", "--pitch", "160"]),
        "samples, by the dictionary": ({"pronounce": "dictionary"}, ["--pronounce", "dictionary"]),
    }

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def test_a_saved_wav_file_is_the_commands_and_the_bytes_hold_the_same_speech(self):
        text = "Hello, world. How are you?"
        for label, (options, arguments) in self.VOICES.items():
            with self.subTest(label):
                command("wav", *arguments, "-o", self.path("command.wav"), text)
                tellora.save_wav(self.path("module.wav"), text, **options)
                with open(self.path("command.wav"), "rb") as made, \
                        open(self.path("module.wav"), "rb") as saved:
                    self.assertEqual(saved.read(), made.read())
                with open(self.path("from-bytes.wav"), "wb") as out:
                    out.write(tellora.wav(text, **options))
                with wave.open(self.path("from-bytes.wav")) as a, \
                        wave.open(self.path("module.wav")) as b:
                    self.assertEqual((a.getframerate(), a.getnchannels(), a.getsampwidth()),
                                     (b.getframerate(), b.getnchannels(), b.getsampwidth()))
                    self.assertEqual(a.readframes(a.getnframes()), b.readframes(b.getnframes()))

    def test_pcm_of_codes_and_of_their_text_are_the_same(self):
        voice = tellora.Voice()
        self.assertEqual(voice.failures, [])
        speech = voice.pcm("hello")
        self.assertGreater(len(speech), voice.sample_rate // 10 * 2)
        self.assertEqual(voice.pcm(tellora.codes("hello")), speech)
        self.assertEqual(voice.pcm([]), b"")

    def test_a_voice_folder_can_be_named_and_one_without_samples_is_silent(self):
        voice = tellora.Voice(phonemes=os.environ["TELLORA_PHONEMES"])
        self.assertEqual(voice.failures, [])
        empty = tellora.Voice(phonemes=self.folder.name)
        self.assertEqual([code for code, _ in empty.failures], list(range(64)))
        self.assertFalse(any(empty.pcm("hello")))


class Errors(unittest.TestCase):
    def test_the_library_says_what_failed(self):
        cases = [
            (lambda: tellora.Voice("smooth", rate=1000), "80 to 350"),
            (lambda: tellora.Voice("smooth", pitch=20), "60 to 300"),
            (lambda: tellora.Voice().pcm([27, 64]), "64"),
            (lambda: tellora.save_wav("/nonexistent/folder/x.wav", "hello"), "cannot write"),
            (lambda: tellora.codes("hello", words="/nonexistent/words.txt"), "/nonexistent"),
        ]
        for call, words in cases:
            with self.subTest(words):
                with self.assertRaises(tellora.TelloraError) as caught:
                    call()
                self.assertIn(words, str(caught.exception))

    def test_what_python_refuses_before_the_library(self):
        for call in (lambda: tellora.Voice("robot"), lambda: tellora.codes("a\0b"),
                     lambda: tellora.codes("hello", pronounce="guess"),
                     lambda: tellora.Voice().pcm([-1])):
            with self.assertRaises(ValueError):
                call()

    def test_no_voice_found_says_where_it_looked(self):
        env = dict(os.environ, TELLORA_PHONEMES="")
        with tempfile.TemporaryDirectory() as folder:  # with no phonemes of anyone's in it
            run = subprocess.run([sys.executable, "-c", "import tellora; tellora.Voice()"],
                                 env=env, cwd=folder, capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("TelloraError: no voice found in phonemes, ", run.stderr)


if __name__ == "__main__":
    unittest.main()
