#!/usr/bin/env python3
"""Tellora from Python: the codes of a text, and its speech in both voices as WAV files.

    python3 examples/speak.py [TEXT...]       (default: "Hello, world")

Writes samples.wav (the sample voice, as the chip speaks) and smooth.wav (the smooth voice, a
little slower and higher than its default) in the current folder.
"""
import sys

import tellora

text = " ".join(sys.argv[1:]) or "Hello, world"
print(tellora.hex(text))
print(" ".join(tellora.names(text)))
print(" ".join(tellora.names(text, pronounce="dictionary")), "(by the pronouncing dictionary)")
tellora.save_wav("samples.wav", text)
tellora.save_wav("smooth.wav", text, voice="smooth", rate=150, pitch=120)
voice = tellora.Voice("smooth")
seconds = len(voice.pcm(text)) / 2 / voice.sample_rate
print("Wrote samples.wav and smooth.wav (%.1f s of speech)" % seconds)
