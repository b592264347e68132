"""Tellora from Python: English text to SP0256-AL2 allophone codes, and the codes to speech.

A thin layer over the C API of libtellora, loaded with ctypes::

    import tellora
    tellora.hex("Hello, world")        # '0x1B, 0x07, 0x2D, 0x35, 0x03, 0x02, ...'
    tellora.names("Hello")             # ['HH1', 'EH', 'LL', 'OW', 'PA4', 'PA3']
    tellora.codes("colonel", pronounce="dictionary")   # by the CMU pronouncing dictionary
    tellora.save_wav("hello.wav", "Hello, world", voice="smooth", rate=150)

Every failure of the library is raised as TelloraError, with the library's own words.
"""

import ctypes
import io
import os
import wave
from typing import List, NamedTuple, Optional, Sequence, Union

from tellora import _library

__all__ = [
    "Allophone", "TelloraError", "Voice", "allophones", "codes", "hex", "names", "pcm",
    "save_wav", "version", "wav",
]

_OK, _TOOBIG = 0, 3
_MAX_CODES = 254


class TelloraError(Exception):
    """A call into libtellora failed; the message is the library's."""


class _Code(ctypes.Structure):
    _fields_ = [("allophone", ctypes.c_uint8), ("word_start", ctypes.c_uint8),
                ("pause", ctypes.c_char)]


_AUDIO_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_int16), ctypes.c_size_t,
                                   ctypes.c_void_p)


def _load():
    lib = ctypes.CDLL(os.environ.get("TELLORA_LIBRARY") or _library.path())
    handle = ctypes.POINTER(ctypes.c_void_p)
    size = ctypes.POINTER(ctypes.c_size_t)
    signatures = {
        "tellora_version": ([], ctypes.c_char_p),
        "tellora_errmsg": ([], ctypes.c_char_p),
        "tellora_allophone": ([ctypes.c_int, ctypes.POINTER(ctypes.c_char_p),
                               ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_int)],
                              ctypes.c_int),
        "tellora_translator_new": ([handle], ctypes.c_int),
        "tellora_translator_free": ([ctypes.c_void_p], None),
        "tellora_translator_set_pronunciation": ([ctypes.c_void_p, ctypes.c_int], ctypes.c_int),
        "tellora_translator_set_words": ([ctypes.c_void_p, ctypes.c_char_p], ctypes.c_int),
        "tellora_translate_text": ([ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(_Code),
                                    ctypes.c_size_t, size], ctypes.c_int),
        "tellora_voice_load": ([ctypes.c_char_p, handle], ctypes.c_int),
        "tellora_voice_smooth": ([ctypes.c_double, ctypes.c_double, handle], ctypes.c_int),
        "tellora_voice_free": ([ctypes.c_void_p], None),
        "tellora_voice_format": ([ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint),
                                  ctypes.POINTER(ctypes.c_uint)], ctypes.c_int),
        "tellora_voice_failure_count": ([ctypes.c_void_p], ctypes.c_size_t),
        "tellora_voice_failure": ([ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_int),
                                   ctypes.POINTER(ctypes.c_char_p)], ctypes.c_int),
        "tellora_render": ([ctypes.c_void_p, ctypes.POINTER(_Code), ctypes.c_size_t,
                            _AUDIO_CALLBACK, ctypes.c_void_p], ctypes.c_int),
        "tellora_render_wav": ([ctypes.c_void_p, ctypes.POINTER(_Code), ctypes.c_size_t,
                                ctypes.c_char_p], ctypes.c_int),
    }
    for name, (arguments, result) in signatures.items():
        function = getattr(lib, name)
        function.argtypes = arguments
        function.restype = result
    return lib


_lib = _load()


def _check(result):
    if result != _OK:
        raise TelloraError(_lib.tellora_errmsg().decode("utf-8", "replace"))


def version() -> str:
    """The version of the loaded libtellora, such as "2.0.0"."""
    return _lib.tellora_version().decode()


class Allophone(NamedTuple):
    """One of the 64 allophones: its code, the chip's name, its token in the phoneme notation and
    its duration on the data sheet."""
    code: int
    name: str
    token: str
    duration_ms: int


def _allophone(code: int) -> Allophone:
    name, token, duration = ctypes.c_char_p(), ctypes.c_char_p(), ctypes.c_int()
    _check(_lib.tellora_allophone(code, ctypes.byref(name), ctypes.byref(token),
                                  ctypes.byref(duration)))
    return Allophone(code, name.value.decode(), token.value.decode(), duration.value)


_ALLOPHONES = tuple(_allophone(code) for code in range(64))


def allophones() -> List[Allophone]:
    """The table of the 64 allophones, in the order of their codes."""
    return list(_ALLOPHONES)


def _text_bytes(text: Union[str, bytes]) -> bytes:
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    if b"\0" in data:
        raise ValueError("the text holds a NUL character")
    return data


_PRONUNCIATIONS = {"rules": 0, "dictionary": 1}
_Words = Optional[Union[str, os.PathLike]]


def _pronunciation(pronounce: str) -> int:
    try:
        return _PRONUNCIATIONS[pronounce.lower()]
    except KeyError:
        raise ValueError("'%s' is not a way of pronouncing: rules or dictionary" % pronounce)


class _Translator:
    """A translator of the library, set up once (its words file read once) for every text of a
    call."""

    def __init__(self, pronounce: str = "rules", words: _Words = None):
        how = _pronunciation(pronounce)
        self._handle = ctypes.c_void_p()
        _check(_lib.tellora_translator_new(ctypes.byref(self._handle)))
        try:
            _check(_lib.tellora_translator_set_pronunciation(self._handle, how))
            if words is not None:
                _check(_lib.tellora_translator_set_words(self._handle, os.fsencode(words)))
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self._handle:
            _lib.tellora_translator_free(self._handle)
            self._handle = None

    def translate(self, data: bytes):
        """The codes of data, as the C structures the library renders."""
        capacity = _MAX_CODES
        while True:
            buffer = (_Code * capacity)()
            count = ctypes.c_size_t()
            result = _lib.tellora_translate_text(self._handle, data, buffer, capacity,
                                                 ctypes.byref(count))
            if result != _TOOBIG:
                _check(result)
                return buffer, count.value
            capacity = count.value


def _translate(data: bytes, pronounce: str = "rules", words: _Words = None):
    """The codes of data, as the C structures the library renders."""
    with _Translator(pronounce, words) as translator:
        return translator.translate(data)


def _lines(text: Union[str, bytes]) -> List[bytes]:
    """The lines of a text as the command reads them from standard input."""
    data = _text_bytes(text)
    lines = data.split(b"\n")
    if len(lines) > 1 and lines[-1] == b"":
        lines.pop()
    return lines


# How words are pronounced, for every function that takes a text: pronounce="rules" (the
# default) by the letter rules, which give the chip's codes, or "dictionary" by the CMU
# pronouncing dictionary that comes with Tellora and the rules for the words it lacks. words names
# a words file of the user's own words (one to a line, then its allophones: "tellora  TT2 EH LL
# OR AX"), said before either.


def codes(text: Union[str, bytes], pronounce: str = "rules", words: _Words = None) -> List[int]:
    """The allophone codes (0 to 63) of an English text of any length, every line's in turn."""
    buffer, count = _translate(_text_bytes(text), pronounce, words)
    return [buffer[i].allophone for i in range(count)]


def names(text: Union[str, bytes], pronounce: str = "rules", words: _Words = None) -> List[str]:
    """The names of the allophones of a text, such as ['HH1', 'EH', 'LL', 'OW', 'PA4', 'PA3']."""
    return [_ALLOPHONES[code].name for code in codes(text, pronounce, words)]


def hex(text: Union[str, bytes], pronounce: str = "rules",  # noqa: A001 - `tellora hex`
        words: _Words = None) -> str:
    """The codes of a text in hex, as `tellora hex` prints them when it reads the text from
    standard input: a line of "0x1B, 0x07, " entries for each line of the text, without the last
    line feed."""
    out = []
    with _Translator(pronounce, words) as translator:
        for line in _lines(text):
            buffer, count = translator.translate(line)
            out.append("".join("0x%02X, " % buffer[i].allophone for i in range(count)))
    return "\n".join(out)


_VOICES = ("samples", "smooth")


class Voice:
    """One of Tellora's two voices.

    "samples" (the default) plays the 64 allophone samples back to back as the chip does; they are
    taken from the folder `phonemes`, or else found as the library finds them (./phonemes,
    $TELLORA_PHONEMES, then the voice installed with Tellora). "smooth" synthesises whole phrases;
    its rate (words a minute, 80 to 350, default 170) and base pitch (Hz, 60 to 300, default 110)
    may be given. The sample voice has the chip's rate and pitch and ignores both, as the command
    does.
    """

    def __init__(self, voice: str = "samples", rate: Optional[float] = None,
                 pitch: Optional[float] = None, phonemes: Optional[str] = None):
        kind = voice.lower()
        if kind not in _VOICES:
            raise ValueError("'%s' is not a voice: samples or smooth" % voice)
        self._handle = ctypes.c_void_p()
        if kind == "smooth":
            _check(_lib.tellora_voice_smooth(float(rate or 0), float(pitch or 0),
                                             ctypes.byref(self._handle)))
        else:
            folder = os.fsencode(phonemes) if phonemes is not None else b""
            _check(_lib.tellora_voice_load(folder, ctypes.byref(self._handle)))
        self.kind = kind
        rate_hz, channels = ctypes.c_uint(), ctypes.c_uint()
        _check(_lib.tellora_voice_format(self._handle, ctypes.byref(rate_hz),
                                         ctypes.byref(channels)))
        #: Samples a second and channels of the speech, such as 22050 and 1.
        self.sample_rate, self.channels = rate_hz.value, channels.value

    def __del__(self):
        if getattr(self, "_handle", None):
            _lib.tellora_voice_free(self._handle)
            self._handle = None

    @property
    def failures(self) -> List[tuple]:
        """The samples that did not load, as (code, reason); they are silent."""
        found = []
        for index in range(_lib.tellora_voice_failure_count(self._handle)):
            code, reason = ctypes.c_int(), ctypes.c_char_p()
            _check(_lib.tellora_voice_failure(self._handle, index, ctypes.byref(code),
                                              ctypes.byref(reason)))
            found.append((code.value, reason.value.decode("utf-8", "replace")))
        return found

    def _codes(self, speech: Union[str, bytes, Sequence[int]], pronounce: str, words: _Words):
        if isinstance(speech, (str, bytes, bytearray)):
            return _translate(_text_bytes(speech), pronounce, words)
        given = list(speech)
        buffer = (_Code * max(len(given), 1))()
        for i, code in enumerate(given):
            if not 0 <= code <= 255:
                raise ValueError("allophone code %r is not a byte (0 to 255)" % code)
            buffer[i].allophone = code
        return buffer, len(given)

    def pcm(self, speech: Union[str, bytes, Sequence[int]], pronounce: str = "rules",
            words: _Words = None) -> bytes:
        """The speech of a text, or of a list of allophone codes, as 16-bit little-endian PCM
        at sample_rate; a text is pronounced as in codes()."""
        buffer, count = self._codes(speech, pronounce, words)
        chunks = []

        def take(samples, frames, _user):
            chunks.append(ctypes.string_at(samples, frames * self.channels * 2))
            return 0

        _check(_lib.tellora_render(self._handle, buffer, count, _AUDIO_CALLBACK(take), None))
        return b"".join(chunks)

    def wav(self, speech: Union[str, bytes, Sequence[int]], pronounce: str = "rules",
            words: _Words = None) -> bytes:
        """The speech of a text, or of a list of codes, as the bytes of a WAV file."""
        out = io.BytesIO()
        with wave.open(out, "wb") as file:
            file.setnchannels(self.channels)
            file.setsampwidth(2)
            file.setframerate(self.sample_rate)
            file.writeframes(self.pcm(speech, pronounce, words))
        return out.getvalue()

    def save_wav(self, path: Union[str, os.PathLike], speech: Union[str, bytes, Sequence[int]],
                 pronounce: str = "rules", words: _Words = None):
        """Writes the speech of a text, or of a list of codes, to a WAV file at path; a file
        already there is replaced only by a complete one."""
        buffer, count = self._codes(speech, pronounce, words)
        _check(_lib.tellora_render_wav(self._handle, buffer, count, os.fsencode(path)))


def pcm(text, voice: str = "samples", rate=None, pitch=None, phonemes=None,
        pronounce: str = "rules", words: _Words = None) -> bytes:
    """The speech of a text as 16-bit PCM; the voice as in Voice, the words as in codes()."""
    return Voice(voice, rate, pitch, phonemes).pcm(text, pronounce, words)


def wav(text, voice: str = "samples", rate=None, pitch=None, phonemes=None,
        pronounce: str = "rules", words: _Words = None) -> bytes:
    """The speech of a text as the bytes of a WAV file; the voice as in Voice."""
    return Voice(voice, rate, pitch, phonemes).wav(text, pronounce, words)


def save_wav(path, text, voice: str = "samples", rate=None, pitch=None, phonemes=None,
             pronounce: str = "rules", words: _Words = None):
    """Writes the speech of a text to a WAV file; the voice as in Voice."""
    Voice(voice, rate, pitch, phonemes).save_wav(path, text, pronounce, words)
