/* libtellora for C and for other languages: English text to SP0256-AL2 allophone codes, and the
 * codes to 16-bit PCM speech.
 *
 * Handles are made and freed in pairs (tellora_translator_new / tellora_translator_free,
 * tellora_voice_load or tellora_voice_smooth / tellora_voice_free). Every call that can fail
 * returns a result code; tellora_errmsg() gives the words for the last failure of the calling
 * thread. A handle is used by one thread at a time. */
#ifndef TELLORA_H
#define TELLORA_H

#include <stddef.h>
#include <stdint.h>

#include "tellora/export.h"
#include "tellora/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define TELLORA_OK 0
#define TELLORA_ERROR 1   /* the call failed; tellora_errmsg() says why */
#define TELLORA_MISUSE 2  /* a null handle or argument, or a value out of range */
#define TELLORA_TOOBIG 3  /* the caller's buffer is too small; the count says how much is needed */
#define TELLORA_STOPPED 4 /* the audio callback asked to stop */
#define TELLORA_TRUNCATED 5 /* the text gave more codes than a translation holds; see below */

/* A translation holds at most this many codes. */
#define TELLORA_MAX_CODES 254

typedef struct tellora_translator tellora_translator;
typedef struct tellora_voice tellora_voice;

typedef struct tellora_code {
  uint8_t allophone;  /* 0 to 63 */
  uint8_t word_start; /* 1 on the first code of a word */
  char pause;         /* the punctuation mark that made this pause ('.', ',', '?', ...), or 0 */
} tellora_code;

/* The library's version at run time, such as "1.1.0", and as TELLORA_VERSION_NUMBER counts it. */
TELLORA_API const char* tellora_version(void);
TELLORA_API int tellora_version_number(void);

/* What went wrong in the last call of this thread that did not return TELLORA_OK. */
TELLORA_API const char* tellora_errmsg(void);

/* The chip's name of an allophone ("AA"), its token in the phoneme notation and its duration on
 * the data sheet. Any of the pointers may be null. */
TELLORA_API int tellora_allophone(int code, const char** name, const char** token,
                                  int* duration_ms);

TELLORA_API int tellora_translator_new(tellora_translator** translator);
TELLORA_API void tellora_translator_free(tellora_translator* translator);

/* Receives each diagnostic of the translator (kind as in tellora/diagnostics.hpp, counted from
 * 0; line without a line feed). A null callback sends them to standard error, as at the start.
 * The callback runs within the translation: there, a call that uses the same translator returns
 * TELLORA_MISUSE, and the translator must not be freed. */
typedef void (*tellora_diagnostic_callback)(int kind, const char* line, void* user);
TELLORA_API int tellora_translator_set_diagnostics(tellora_translator* translator,
                                                   tellora_diagnostic_callback callback,
                                                   void* user);

/* How the translator pronounces words: by the letter rules alone, which give the chip's codes
 * (the default), or by the CMU pronouncing dictionary that comes with Tellora first and the rules
 * for the words it lacks. The dictionary is loaded at the first call that asks for it, once for
 * the process; TELLORA_ERROR when it cannot be, and the translator stays as it was. */
#define TELLORA_PRONOUNCE_RULES 0
#define TELLORA_PRONOUNCE_DICTIONARY 1
TELLORA_API int tellora_translator_set_pronunciation(tellora_translator* translator,
                                                     int pronunciation);

/* The user's own words, read from the words file at path and said before the dictionary and the
 * rules in either way of pronouncing: one word to a line, then its allophones as names or codes
 * ("tellora  TT2 EH LL OR AX"); "#" begins a comment. Each line that cannot be read is skipped
 * and told to the diagnostic callback as "PATH:LINE: what is wrong" (kind
 * TELLORA_DIAGNOSTIC_USER_WORDS). A null path forgets the words. TELLORA_ERROR when the file
 * cannot be read; the words before are kept then. */
#define TELLORA_DIAGNOSTIC_USER_WORDS 7
TELLORA_API int tellora_translator_set_words(tellora_translator* translator, const char* path);

/* Translates one line of text (UTF-8, or Latin-1 when it is not valid UTF-8) into at most
 * TELLORA_MAX_CODES codes. *count is the number of codes; when it is more than capacity, the
 * first capacity codes are stored and TELLORA_TOOBIG is returned. When the text gave more than
 * TELLORA_MAX_CODES codes, those after them are dropped and TELLORA_TRUNCATED is returned (once
 * they fit); tellora_translate_text takes a text of any length whole. */
TELLORA_API int tellora_translate(tellora_translator* translator, const char* text,
                                  tellora_code* codes, size_t capacity, size_t* count);

/* Translates a text of any length as tellora_render_text does: line by line, each line in pieces
 * of at most 128 characters, all their codes one after another. *count and TELLORA_TOOBIG as in
 * tellora_translate. */
TELLORA_API int tellora_translate_text(tellora_translator* translator, const char* text,
                                       tellora_code* codes, size_t capacity, size_t* count);

/* Loads the voice in a folder of 64 sample files; an empty folder ("") takes the voice the
 * library finds by itself (./phonemes, $TELLORA_PHONEMES, then the one installed with it), and
 * TELLORA_ERROR says where it looked when there is none. Samples that fail to load are silent and
 * listed by tellora_voice_failure; the call fails only when the voice cannot be made at all. */
TELLORA_API int tellora_voice_load(const char* folder, tellora_voice** voice);
/* The smooth voice, built into the library: the codes synthesized as one utterance with
 * transitions, rhythm and intonation. rate_wpm is in words a minute (80 to 350, default 170),
 * pitch_hz the base pitch (60 to 300, default 110); 0 takes the default. A value out of range
 * gives TELLORA_MISUSE. */
TELLORA_API int tellora_voice_smooth(double rate_wpm, double pitch_hz, tellora_voice** voice);
TELLORA_API void tellora_voice_free(tellora_voice* voice);
TELLORA_API int tellora_voice_format(const tellora_voice* voice, unsigned* rate_hz,
                                     unsigned* channels);
TELLORA_API size_t tellora_voice_failure_count(const tellora_voice* voice);
/* The allophone code of the index-th sample that failed, and why. */
TELLORA_API int tellora_voice_failure(const tellora_voice* voice, size_t index, int* code,
                                      const char** reason);

/* Receives interleaved 16-bit samples, frames frames of them; returns non-zero to stop. */
typedef int (*tellora_audio_callback)(const int16_t* samples, size_t frames, void* user);

/* Renders codes in chunks through callback; TELLORA_STOPPED when the callback stopped it. An
 * allophone of 64 or more gives TELLORA_MISUSE, here and in tellora_render_wav. */
TELLORA_API int tellora_render(const tellora_voice* voice, const tellora_code* codes, size_t count,
                               tellora_audio_callback callback, void* user);
/* Translates a text of any length, line by line and in pieces of at most 128 characters, and
 * renders it through callback. */
TELLORA_API int tellora_render_text(tellora_translator* translator, const tellora_voice* voice,
                                    const char* text, tellora_audio_callback callback, void* user);
/* Writes the speech of codes as a WAV file; a file already at path is replaced only by a
 * complete one. */
TELLORA_API int tellora_render_wav(const tellora_voice* voice, const tellora_code* codes,
                                   size_t count, const char* path);

#ifdef __cplusplus
}
#endif

#endif
