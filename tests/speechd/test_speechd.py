#!/usr/bin/env python3
"""Tellora's output module for speech-dispatcher, run as speech-dispatcher runs it.

    test_speechd.py module|dispatcher SD_TELLORA TELLORA VOICE_FOLDER

module: sd_tellora alone, spoken to over its pipes as speech-dispatcher speaks to it.
dispatcher: a real speech-dispatcher with a private configuration (socket, logs and the
module's sound in a temporary folder), driven with spd-say; skipped when it is not installed.
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

from speechd_harness import (BYTES_PER_SECOND, Dispatcher, DiskClock, Module, log_faults, read_sound,
                             rendering, sanitized, scaled, sound_environment, sounding)

MODE = sys.argv[1]
SD_TELLORA, TELLORA, VOICE = (os.path.abspath(path) for path in sys.argv[2:5])
SKIPPED = 77  # what ctest counts as a skipped test


def expected(text, folder, *options):
    return rendering(text, folder, TELLORA, VOICE, options or ("--voice", "smooth"))


class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tellora-speechd-")
        self.addCleanup(shutil.rmtree, self.folder)

    def start(self, voice=VOICE, env=None, data_limit=None, settings=()):
        module = Module(SD_TELLORA, self.folder, voice, env, data_limit, settings)
        self.addCleanup(self.check_log, module.log_path)
        self.addCleanup(module.close)
        return module

    def check_log(self, path):
        log, faulty = log_faults(path)
        self.assertFalse(faulty, log)
        return log

    def test_a_conversation_as_speech_dispatcher_holds_it(self):
        module = self.start()
        module.init()
        module.send("AUDIO", "audio_output_method=server", ".")
        module.expect("207 OK RECEIVING AUDIO SETTINGS", "203 OK AUDIO INITIALIZED")
        module.send("LOGLEVEL", "log_level=5", ".")
        module.expect("207 OK RECEIVING LOGLEVEL SETTINGS", "203 OK LOGLEVEL SET")
        module.send("LIST VOICES")
        module.expect("200-smooth\ten\tnone", "200-samples\ten\tnone", "200 OK VOICE LIST SENT")
        module.send("SET", "pitch=0", "rate=0", "volume=100", "punctuation_mode=none", "spelling_mode=off",
                    "cap_let_recogn=none", "voice=male1", "language=en", "synthesis_voice=NULL", ".")
        module.expect("203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED")

        # Two sentences, as speech-dispatcher marks them, said as one text. The mark is reported
        # once the first has been heard, the end once both have.
        first, both = expected("Hello there.", self.folder), expected("Hello there. Good bye.", self.folder)
        module.speak('<speak>Hello there.<mark name="__spd_0"/> Good bye.</speak>')
        module.expect("200 OK SPEAKING")
        (began, line), = module.read(1)
        self.assertEqual(line, "701 BEGIN")
        (marked, mark), (_, marked_line), (ended, end) = module.read(3)
        self.assertEqual([mark, marked_line, end], ["700-__spd_0", "700 INDEX MARK", "702 END"])
        self.assertGreater(marked - began, 0.8 * len(first) / BYTES_PER_SECOND)
        self.assertLess(marked - began, 0.8 * len(both) / BYTES_PER_SECOND)
        self.assertGreater(ended - began, 0.9 * len(both) / BYTES_PER_SECOND)
        self.assertGreaterEqual(read_sound(self.folder).find(both), 0, "the text was not played as rendered")

        module.send("FLY")
        module.expect("300 ERR UNKNOWN COMMAND")
        module.send("SET", "rate=300", "pitch=10", ".")
        module.expect("203 OK RECEIVING SETTINGS", "303 ERR INVALID SETTING")
        module.send("QUIT")
        module.expect("210 OK QUIT")
        self.assertEqual(module.process.wait(timeout=10), 0)

    def test_voice_rate_pitch_and_volume_reach_the_sound(self):
        text = "Rate and pitch"
        cases = (  # speech-dispatcher's settings, the same speech from tellora wav, its gain
            (("volume=0",), ("--voice", "smooth"), 0.5),
            (("rate=100", "pitch=-100"), ("--voice", "smooth", "--rate", "350", "--pitch", "60"), 1.0),
            (("rate=-50", "pitch=50"), ("--voice", "smooth", "--rate", "125", "--pitch", "205"), 1.0),
            # A voice's name in any letter case.
            (("synthesis_voice=Samples", "rate=100"), ("--voice", "samples"), 1.0),
        )
        module = self.start()
        module.init()
        for settings, _, _ in cases:
            module.send("SET", "volume=100", "rate=0", "pitch=0", "synthesis_voice=NULL", *settings, ".")
            module.expect("203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED")
            module.speak(f"<speak>{text}</speak>")
            module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        sound = read_sound(self.folder)
        for settings, options, gain in cases:
            with self.subTest(settings=settings):
                self.assertGreaterEqual(sound.find(scaled(expected(text, self.folder, *options), gain)), 0)

    def test_the_dictionary_pronounces_unless_the_rules_are_asked_for_and_the_users_words_first(self):
        words = os.path.join(self.folder, "words.txt")
        with open(words, "w") as f:
            f.write("tellora TT2 EH LL OR AX\nzorp PP9\n")
        text = "The wind, said Tellora"
        for settings, pronounce in (((), "dictionary"), (("TelloraPronunciation rules",), "rules")):
            with self.subTest(pronounce=pronounce):
                module = self.start(settings=settings)
                module.init()
                module.speak(f"<speak>{text}</speak>")
                module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
                speech = expected(text, self.folder, "--voice", "smooth", "--pronounce", pronounce,
                                  "--words", words)
                self.assertGreaterEqual(read_sound(self.folder).find(speech), 0)
                module.close()
                self.assertIn('words.txt:2: "zorp" has unknown allophone', self.check_log(module.log_path))
        self.assertNotEqual(expected(text, self.folder, "--voice", "smooth", "--pronounce", "rules"),
                            expected(text, self.folder))

    def test_a_line_of_a_single_dot_does_not_end_the_text(self):
        module = self.start()
        module.init()
        module.speak("One\n..\nTwo")
        module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        self.assertGreaterEqual(read_sound(self.folder).find(expected("One\n.\nTwo", self.folder)), 0)

    def test_stop_and_pause_end_a_long_text_and_say_how(self):
        module = self.start()
        module.init()
        long_text = "<speak>" + "This text goes on for a long time. " * 20 + "</speak>"
        # A pause after a stop changes nothing: the speech was stopped.
        for commands, event in ((["STOP"], "703 STOP"), (["PAUSE"], "704 PAUSE"), (["STOP", "PAUSE"], "703 STOP")):
            module.speak(long_text)
            module.expect("200 OK SPEAKING", "701 BEGIN")
            time.sleep(0.3)
            # A second message while the first speaks is refused; the first goes on.
            module.speak("<speak>Me too</speak>")
            module.expect("401 ERR ALREADY SPEAKING")
            module.send(*commands)
            module.expect(event, timeout=2)
            self.assertTrue(module.quiet())
        module.send("STOP")  # nothing speaks: nothing to say
        self.assertTrue(module.quiet())

    def test_a_mark_name_cannot_write_the_modules_replies(self):
        module = self.start()
        module.init()
        # Line breaks in a mark's name as references and as a line of the message itself.
        module.speak('<speak>one<mark name="&#10;702 END&#10;702-x"/> two<mark name="a&#13;"/>'
                     ' three<mark name="b\n700 INDEX MARK"/> four<mark name="kept"/> five</speak>')
        module.expect("200 OK SPEAKING", "701 BEGIN", "700-kept", "700 INDEX MARK", "702 END")
        self.assertTrue(module.quiet())
        module.speak("<speak>Next</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        module.close()
        self.assertEqual(self.check_log(module.log_path).count("index mark left out"), 3)

    def test_a_long_message_speaks_in_little_memory_and_one_too_large_to_hold_fails_alone(self):
        if sanitized(SD_TELLORA):
            self.skipTest("the sanitizers' shadow memory does not fit under a limit of the data segment")
        module = self.start(data_limit=40 * 2**20)
        module.init()
        # 10 MB of words is read as it is spoken: it begins at once and its marks come in time.
        module.speak('<speak><mark name="start"/>' + "word\n" * 2 * 10**6 + '<mark name="end"/></speak>')
        module.expect("200 OK SPEAKING", "701 BEGIN", "700-start", "700 INDEX MARK", timeout=10)
        time.sleep(1.0)
        module.send("STOP")
        module.expect("703 STOP", timeout=2)
        # 50 MB on one line cannot be held at all.
        module.speak("x" * 50 * 2**20)
        module.expect("301 ERROR CANT SPEAK")
        module.speak("<speak>Hello</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        module.close()
        self.assertEqual(self.check_log(module.log_path).count(
            "cannot speak the message: there is not enough memory for it"), 1)

    def test_characters_keys_and_sound_icons(self):
        module = self.start()
        module.init()
        for command, body in (("CHAR", "a"), ("CHAR", " "), ("KEY", "shift_a"), ("SOUND_ICON", "bell")):
            module.speak(body, command)
            module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")

    def test_without_the_samples_the_smooth_voice_speaks_and_the_log_says_why(self):
        module = self.start(voice=os.path.join(self.folder, "no-such-voice"))
        module.send("INIT")
        (_, loaded), (_, status) = module.read(2)
        self.assertEqual(loaded.split(": voice ", 1)[1], "smooth")
        self.assertEqual(status, "299 OK LOADED SUCCESSFULLY")
        module.send("LIST VOICES")
        module.expect("200-smooth\ten\tnone", "200 OK VOICE LIST SENT")
        module.send("SET", "synthesis_voice=samples", ".")
        module.expect("203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED")
        module.speak("<speak>Hello</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN", "702 END")
        self.assertGreaterEqual(read_sound(self.folder).find(expected("Hello", self.folder)), 0)
        module.close()
        self.assertIn("no sample voice", self.check_log(module.log_path))

    def test_without_a_sound_device_a_message_stops_and_the_log_says_why(self):
        env = dict(sound_environment(self.folder), SDL_AUDIODRIVER="no-such-driver")
        module = self.start(env=env)
        module.init()
        module.speak("<speak>Hello</speak>")
        module.expect("200 OK SPEAKING", "701 BEGIN", "703 STOP")
        module.close()
        self.assertIn("cannot play: ", self.check_log(module.log_path))


class DispatcherTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tellora-speechd-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.dispatcher = Dispatcher(SD_TELLORA, self.folder, VOICE)
        self.addCleanup(self.check_log)
        self.addCleanup(self.dispatcher.close)

    def check_log(self):
        log, faulty = log_faults(self.dispatcher.module_log)
        self.assertFalse(faulty, log)

    def test_spd_say_speaks_the_whole_text(self):
        self.dispatcher.say("Hello from Tellora")
        speech = expected("Hello from Tellora", self.folder)
        sound = read_sound(self.folder)
        at = sound.find(speech)
        self.assertGreaterEqual(at, 0, "the text was not played as rendered")
        # Nothing more was said around it.
        first, last = sounding(sound)
        within, _ = sounding(speech)
        self.assertEqual(first, at + within)
        self.assertLessEqual(last, at + len(speech))
        print(f"spd-say -w: {len(speech) / BYTES_PER_SECOND:.2f} s of speech heard whole")

    def test_messages_follow_one_another_in_order_without_overlapping(self):
        # Of priority "message", they wait for one another; of priority "text", each would cancel
        # the one before it.
        texts = ["First message.", "Second message.", "Third message."]
        for text in texts[:-1]:
            self.dispatcher.say("--priority", "message", text, wait=False)
        self.dispatcher.say("--priority", "message", texts[-1])
        sound = read_sound(self.folder)
        at = 0
        for text in texts:
            speech = expected(text, self.folder)
            found = sound.find(speech, at)
            self.assertGreaterEqual(found, 0, f"{text!r} was not played whole after the one before it")
            at = found + len(speech)

    def test_a_mark_name_cannot_end_the_speech_of_others(self):
        self.dispatcher.say("-x", '<speak>one<mark name="&#10;702 END&#10;702-x"/> two</speak>')
        self.dispatcher.say("Still heard")
        self.assertGreaterEqual(read_sound(self.folder).find(expected("Still heard", self.folder)), 0)

    def test_cancel_ends_the_sound_within_200_ms(self):
        """The sound after the cancel: from the offset that the disk driver played when the cancel
        was sent (see DiskClock) to the last sample that is not near silence."""
        clock = DiskClock(os.path.join(self.folder, "sound.raw"))
        self.addCleanup(clock.stop)
        self.dispatcher.say("This long text would take a good while to say. " * 30, wait=False)
        deadline = time.monotonic() + 20
        while sounding(read_sound(self.folder, settle=0.1))[0] is None:
            self.assertLess(time.monotonic(), deadline, "no sound came")
        time.sleep(1.0)
        cancelled = time.monotonic()
        self.dispatcher.say("--cancel", wait=False)
        cancel_offset = clock.offset(cancelled)
        first, last = sounding(read_sound(self.folder, settle=1.0))
        self.assertLess(first, cancel_offset, "the sound had not started before the cancel")
        after_ms = max(0, last - cancel_offset) * 1000 / BYTES_PER_SECOND
        print(f"sound after the cancel: {after_ms:.0f} ms")
        self.assertLess(after_ms, 200)


if __name__ == "__main__":
    if MODE == "dispatcher" and not (shutil.which("speech-dispatcher") and shutil.which("spd-say")):
        print("skipped: speech-dispatcher is not installed (Debian package speech-dispatcher)")
        sys.exit(SKIPPED)
    case = ModuleTest if MODE == "module" else DispatcherTest
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    sys.exit(0 if result.wasSuccessful() else 1)
