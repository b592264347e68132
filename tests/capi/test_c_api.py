#!/usr/bin/env python3
"""The C API of libtellora, loaded with ctypes as a Python program would bind it.

    test_c_api.py LIBRARY VOICE_FOLDER
"""
import ctypes
import os
import sys
import tempfile
import unittest
import wave

LIBRARY, VOICE = sys.argv[1], sys.argv[2]

OK, ERROR, MISUSE, TOOBIG, STOPPED, TRUNCATED = 0, 1, 2, 3, 4, 5
MAX_CODES = 254


class Code(ctypes.Structure):
    _fields_ = [("allophone", ctypes.c_uint8), ("word_start", ctypes.c_uint8), ("pause", ctypes.c_char)]


AUDIO_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_int16), ctypes.c_size_t, ctypes.c_void_p)
DIAGNOSTIC_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p)

lib = ctypes.CDLL(LIBRARY)
lib.tellora_version.restype = ctypes.c_char_p
lib.tellora_errmsg.restype = ctypes.c_char_p
lib.tellora_voice_failure_count.restype = ctypes.c_size_t
for name, args in {
    "tellora_allophone": [ctypes.c_int, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_char_p),
                          ctypes.POINTER(ctypes.c_int)],
    "tellora_translator_new": [ctypes.POINTER(ctypes.c_void_p)],
    "tellora_translator_free": [ctypes.c_void_p],
    "tellora_translator_set_diagnostics": [ctypes.c_void_p, DIAGNOSTIC_CALLBACK, ctypes.c_void_p],
    "tellora_translator_set_pronunciation": [ctypes.c_void_p, ctypes.c_int],
    "tellora_translator_set_words": [ctypes.c_void_p, ctypes.c_char_p],
    "tellora_translate": [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(Code), ctypes.c_size_t,
                          ctypes.POINTER(ctypes.c_size_t)],
    "tellora_voice_load": [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)],
    "tellora_voice_smooth": [ctypes.c_double, ctypes.c_double, ctypes.POINTER(ctypes.c_void_p)],
    "tellora_voice_free": [ctypes.c_void_p],
    "tellora_voice_format": [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)],
    "tellora_voice_failure_count": [ctypes.c_void_p],
    "tellora_voice_failure": [ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_int),
                              ctypes.POINTER(ctypes.c_char_p)],
    "tellora_render": [ctypes.c_void_p, ctypes.POINTER(Code), ctypes.c_size_t, AUDIO_CALLBACK, ctypes.c_void_p],
    "tellora_render_text": [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p, AUDIO_CALLBACK, ctypes.c_void_p],
    "tellora_render_wav": [ctypes.c_void_p, ctypes.POINTER(Code), ctypes.c_size_t, ctypes.c_char_p],
}.items():
    getattr(lib, name).argtypes = args


class Translator:
    def __init__(self):
        self.handle = ctypes.c_void_p()
        assert lib.tellora_translator_new(ctypes.byref(self.handle)) == OK

    def translate(self, text, capacity=MAX_CODES):
        codes = (Code * max(capacity, 1))()
        count = ctypes.c_size_t()
        result = lib.tellora_translate(self.handle, text.encode(), codes, capacity, ctypes.byref(count))
        return result, list(codes[:min(count.value, capacity)]), count.value

    def __del__(self):
        lib.tellora_translator_free(self.handle)


class Voice:
    def __init__(self, folder):
        self.handle = ctypes.c_void_p()
        assert lib.tellora_voice_load(folder.encode(), ctypes.byref(self.handle)) == OK

    def __del__(self):
        lib.tellora_voice_free(self.handle)


class SmoothVoice(Voice):
    def __init__(self, rate=0.0, pitch=0.0):
        self.handle = ctypes.c_void_p()
        assert lib.tellora_voice_smooth(rate, pitch, ctypes.byref(self.handle)) == OK


def render(voice, codes, stop_after=None):
    """The frames of a rendering, and the result; stop_after chunks, the callback stops it."""
    frames, chunks = [], [0]

    def take(samples, count, _user):
        frames.extend(samples[:count])
        chunks[0] += 1
        return 1 if stop_after is not None and chunks[0] >= stop_after else 0

    callback = AUDIO_CALLBACK(take)
    array = (Code * len(codes))(*codes)
    return lib.tellora_render(voice.handle, array, len(codes), callback, None), frames


class CApiTest(unittest.TestCase):
    def test_version_at_run_time(self):
        self.assertRegex(lib.tellora_version().decode(), r"^\d+\.\d+\.\d+$")
        major, minor, patch = (int(p) for p in lib.tellora_version().decode().split("."))
        self.assertEqual(lib.tellora_version_number(), major * 10000 + minor * 100 + patch)

    def test_allophones_by_code(self):
        name, token, duration = ctypes.c_char_p(), ctypes.c_char_p(), ctypes.c_int()
        self.assertEqual(lib.tellora_allophone(63, ctypes.byref(name), ctypes.byref(token), ctypes.byref(duration)), OK)
        self.assertEqual((name.value, token.value, duration.value), (b"BB2", b"b", 50))
        self.assertEqual(lib.tellora_allophone(64, None, None, None), MISUSE)
        self.assertIn(b"64", lib.tellora_errmsg())

    def test_translation_with_its_notes(self):
        result, codes, count = Translator().translate("Hello, world.")
        self.assertEqual(result, OK)
        self.assertEqual([c.allophone for c in codes][:4], [0x1B, 0x07, 0x2D, 0x35])
        self.assertEqual([i for i, c in enumerate(codes) if c.word_start], [0, 7])
        self.assertEqual(sorted({c.pause for c in codes} - {b"\x00"}), [b",", b"."])
        self.assertEqual(count, len(codes))

    def test_a_buffer_too_small_gets_what_fits_and_the_count_needed(self):
        result, codes, count = Translator().translate("Hello, world.", capacity=3)
        self.assertEqual(result, TOOBIG)
        self.assertEqual(len(codes), 3)
        self.assertGreater(count, 3)

    def test_diagnostics_reach_the_callback(self):
        translator = Translator()
        lines = []
        callback = DIAGNOSTIC_CALLBACK(lambda kind, line, _user: lines.append((kind, line)))
        self.assertEqual(lib.tellora_translator_set_diagnostics(translator.handle, callback, None), OK)
        result, codes, _ = translator.translate("%" * 128)
        self.assertEqual((result, len(codes)), (TRUNCATED, MAX_CODES))
        self.assertEqual(lib.tellora_errmsg(), b"the text gives more than 254 codes: those after them are dropped")
        self.assertEqual(lines, [(4, b"Code string full: codes after the first 254 are dropped.")])
        self.assertEqual(translator.translate("%" * 128, capacity=10)[0], TOOBIG)  # the buffer first

    def test_a_diagnostic_callback_cannot_translate_with_its_own_translator(self):
        translator, other = Translator(), Translator()
        inner = []

        def again(_kind, _line, _user):
            codes, count = (Code * MAX_CODES)(), ctypes.c_size_t()
            inner.append(lib.tellora_translate(translator.handle, b"%" * 128, codes, MAX_CODES, ctypes.byref(count)))
            inner.append(lib.tellora_errmsg())
            inner.append(lib.tellora_translate(other.handle, b"hello", codes, MAX_CODES, ctypes.byref(count)))
            inner.append(lib.tellora_translator_set_diagnostics(translator.handle, DIAGNOSTIC_CALLBACK(), None))

        callback = DIAGNOSTIC_CALLBACK(again)
        lib.tellora_translator_set_diagnostics(translator.handle, callback, None)
        self.assertEqual(translator.translate("%" * 128)[0], TRUNCATED)  # the code string is full
        self.assertEqual(inner[:4], [MISUSE, b"the translator is busy: its diagnostic callback cannot use it while it "
                                     b"translates", OK, MISUSE])
        frames, voice = [], SmoothVoice()
        audio = AUDIO_CALLBACK(lambda samples, n, _user: frames.extend(samples[:n]) or 0)
        self.assertEqual(lib.tellora_render_text(translator.handle, voice.handle, b"%" * 300, audio, None), OK)
        self.assertTrue(frames)

    def test_the_dictionary_and_the_users_words(self):
        translator = Translator()

        def allophones(text):
            return [c.allophone for c in translator.translate(text)[1]]

        self.assertEqual(allophones("wind"), [46, 6, 11, 21, 3, 2])  # WW AY NN1 DD1, by the rules
        self.assertEqual(lib.tellora_translator_set_pronunciation(translator.handle, 1), OK)
        self.assertEqual(allophones("wind"), [46, 12, 11, 21, 3, 2])  # WW IH NN1 DD1, by the dictionary
        self.assertEqual(lib.tellora_translator_set_pronunciation(translator.handle, 2), MISUSE)
        self.assertEqual(allophones("wind"), [46, 12, 11, 21, 3, 2])
        lines = []
        callback = DIAGNOSTIC_CALLBACK(lambda kind, line, _user: lines.append((kind, line)))
        lib.tellora_translator_set_diagnostics(translator.handle, callback, None)
        hello = [63, 7, 45, 53, 3, 2]  # BB2 EH LL OW PA4 PA3
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "words.txt")
            with open(path, "w") as f:
                f.write("hello BB2 EH LL OW\nzorp PP9\n")
            self.assertEqual(lib.tellora_translator_set_words(translator.handle, path.encode()), OK)
            self.assertEqual(lines, [(7, f'{path}:2: "zorp" has unknown allophone "PP9" (nearest: PP)'.encode())])
            self.assertEqual(allophones("Hello"), hello)
            missing = os.path.join(folder, "none.txt").encode()
            self.assertEqual(lib.tellora_translator_set_words(translator.handle, missing), ERROR)
            self.assertIn(b"cannot read the words file", lib.tellora_errmsg())
            self.assertEqual(allophones("Hello"), hello)  # the words before are kept
        self.assertEqual(lib.tellora_translator_set_words(translator.handle, None), OK)
        self.assertNotEqual(allophones("Hello"), hello)
        self.assertEqual(lib.tellora_translator_set_pronunciation(translator.handle, 0), OK)
        self.assertEqual(allophones("wind"), [46, 6, 11, 21, 3, 2])

    def test_null_handles_are_refused_with_words(self):
        count = ctypes.c_size_t()
        self.assertEqual(lib.tellora_translate(None, b"hi", None, 0, ctypes.byref(count)), MISUSE)
        self.assertEqual(lib.tellora_errmsg(), b"translator is null")

    def test_voice_renders_in_chunks_and_stops_when_asked(self):
        voice = Voice(VOICE)
        self.assertEqual(lib.tellora_voice_failure_count(voice.handle), 0)
        rate, channels = ctypes.c_uint(), ctypes.c_uint()
        lib.tellora_voice_format(voice.handle, ctypes.byref(rate), ctypes.byref(channels))
        self.assertEqual((rate.value, channels.value), (22050, 1))
        _, codes, _ = Translator().translate("Hello, world.")
        result, frames = render(voice, codes)
        self.assertEqual(result, OK)
        self.assertGreater(len(frames), rate.value // 2)  # more than half a second
        self.assertTrue(any(frames))
        result, stopped = render(voice, codes, stop_after=1)
        self.assertEqual(result, STOPPED)
        self.assertEqual(stopped, frames[:len(stopped)])
        self.assertLess(len(stopped), len(frames))

        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "hello.wav")
            array = (Code * len(codes))(*codes)
            self.assertEqual(lib.tellora_render_wav(voice.handle, array, len(codes), path.encode()), OK)
            with wave.open(path, "rb") as wav:
                self.assertEqual((wav.getframerate(), wav.getnchannels(), wav.getsampwidth()), (22050, 1, 2))
                self.assertEqual(wav.getnframes(), len(frames))
            missing = os.path.join(folder, "no", "such.wav")
            self.assertEqual(lib.tellora_render_wav(voice.handle, array, len(codes), missing.encode()), ERROR)
            self.assertIn(b"No such file or directory", lib.tellora_errmsg())

    def test_text_of_any_length_renders_line_by_line(self):
        voice, translator = Voice(VOICE), Translator()
        frames = []
        callback = AUDIO_CALLBACK(lambda samples, count, _user: frames.extend(samples[:count]) or 0)
        text = ("the quick brown fox jumps over the lazy dog " * 8).encode()
        self.assertEqual(lib.tellora_render_text(translator.handle, voice.handle, text, callback, None), OK)
        _, piece, _ = translator.translate("the quick brown fox jumps over the lazy dog")
        self.assertGreater(len(frames), 8 * len(render(voice, piece)[1]) * 0.9)

    def test_the_smooth_voice_is_built_in_and_takes_a_rate_and_a_pitch(self):
        voice = SmoothVoice()
        rate, channels = ctypes.c_uint(), ctypes.c_uint()
        lib.tellora_voice_format(voice.handle, ctypes.byref(rate), ctypes.byref(channels))
        self.assertEqual((rate.value, channels.value), (22050, 1))
        self.assertEqual(lib.tellora_voice_failure_count(voice.handle), 0)
        _, codes, _ = Translator().translate("The birch canoe slid on the smooth planks.")
        result, frames = render(voice, codes)
        self.assertEqual(result, OK)
        self.assertTrue(any(frames))
        self.assertEqual(render(voice, codes)[1], frames)
        faster = render(SmoothVoice(rate=340.0), codes)[1]
        self.assertAlmostEqual(len(faster) / len(frames), 0.5, delta=0.05)
        handle = ctypes.c_void_p()
        for rate, pitch in ((400.0, 0.0), (0.0, 50.0), (float("nan"), 0.0)):
            self.assertEqual(lib.tellora_voice_smooth(rate, pitch, ctypes.byref(handle)), MISUSE)
        self.assertEqual(lib.tellora_voice_smooth(0.0, 50.0, ctypes.byref(handle)), MISUSE)
        self.assertIn(b"pitch must be 60 to 300 Hz", lib.tellora_errmsg())

    def test_a_code_that_is_no_allophone_is_refused_by_every_voice(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "codes.wav")
            for voice in (Voice(VOICE), SmoothVoice()):
                for bad in (64, 255):
                    codes = [Code(27, 1), Code(7), Code(bad), Code(4, 0, b".")]
                    self.assertEqual(render(voice, codes)[0], MISUSE)
                    self.assertEqual(lib.tellora_errmsg(), b"allophone code %d at index 2 is not 0 to 63" % bad)
                    array = (Code * len(codes))(*codes)
                    self.assertEqual(lib.tellora_render_wav(voice.handle, array, len(codes), path.encode()), MISUSE)
                    self.assertIn(b"allophone code %d" % bad, lib.tellora_errmsg())
                    self.assertFalse(os.path.exists(path))

    def test_a_voice_that_does_not_load_says_why(self):
        voice = Voice("/no/such/folder")
        self.assertEqual(lib.tellora_voice_failure_count(voice.handle), 64)
        code, reason = ctypes.c_int(), ctypes.c_char_p()
        self.assertEqual(lib.tellora_voice_failure(voice.handle, 24, ctypes.byref(code), ctypes.byref(reason)), OK)
        self.assertEqual((code.value, reason.value), (24, b"cannot open it: No such file or directory"))
        self.assertEqual(lib.tellora_voice_failure(voice.handle, 64, None, None), MISUSE)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
