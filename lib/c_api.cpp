// The C API: opaque handles over the C++ classes, result codes, and the words of the last
// failure kept per thread.
#include "tellora/tellora.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "speech/allophones.h"
#include "tellora/allophones.hpp"
#include "tellora/render.hpp"
#include "tellora/translator.hpp"
#include "tellora/voice.hpp"

namespace {

// Keeps its text until the next failure on the same thread: a successful call does not reset it,
// so it only tells something right after a call that failed.
thread_local std::string gLastError = "no error";

// Returns the result it is given, so that a caller can record the message and leave in one return
// statement.
int Fail(int result, std::string message) {
  gLastError = std::move(message);
  return result;
}

// Runs call, turning what it throws into a result code; nothing is thrown across the C border.
template <typename Call>
int Guarded(Call call) {
  try {
    // Whatever call returns passes through unchanged, including a failure it has already recorded
    // with Fail.
    return call();
  } catch (const std::bad_alloc&) {
    // Caught before std::exception, its base class, which would otherwise take it and report the
    // library's own what() text.
    return Fail(TELLORA_ERROR, "out of memory");
  } catch (const std::exception& error) {
    return Fail(TELLORA_ERROR, error.what());
  } catch (...) {
    return Fail(TELLORA_ERROR, "unknown error");
  }
}

// what is the parameter's name as the C caller knows it: "voice" gives the message "voice is
// null".
int Misuse(const char* what) { return Fail(TELLORA_MISUSE, std::string(what) + " is null"); }

// Hands each diagnostic to the C callback as a NUL-terminated line, without allocating.
class TCallbackSink final : public tellora::DiagnosticSink {
 public:
  // Must be set before Report runs, which calls it unchecked. The translator is given this sink
  // only while a callback is set.
  tellora_diagnostic_callback callback = nullptr;
  void* user = nullptr;

  void Report(tellora::DiagnosticKind kind, std::string_view line) override {
    char text[1024];
    // A line longer than 1023 bytes is cut, leaving the last byte for the NUL: 2000 bytes arrive
    // as the first 1023. A string_view need not end in a NUL, hence the copy.
    const std::size_t length = std::min(line.size(), sizeof text - 1);
    std::memcpy(text, line.data(), length);
    text[length] = '\0';
    // text is on this stack frame, so a callback that wants to keep the line must copy it before
    // it returns.
    callback(static_cast<int>(kind), text, user);
  }
};

// Copies the C structs into the library's type, any nonzero word_start counting as true. codes may
// be null when count is 0, as nothing is read then.
std::vector<tellora::Code> CodesOf(const tellora_code* codes, std::size_t count) {
  std::vector<tellora::Code> list(count);
  for (std::size_t i = 0; i < count; ++i)
    list[i] = {codes[i].allophone, codes[i].word_start != 0, codes[i].pause};
  return list;
}

// Calls speak with the codes when they are all allophones; a code of 64 or more is a misuse,
// named in the message.
template <typename Speak>
int WithCodes(const tellora_code* codes, std::size_t count, Speak speak) {
  return Guarded([&] {
    const std::vector<tellora::Code> list = CodesOf(codes, count);
    try {
      // This check has its own try because Guarded would report its out_of_range as TELLORA_ERROR,
      // while a bad code is the caller's mistake.
      tellora::CheckAllophoneCodes(list);
    } catch (const std::out_of_range& error) {
      return Fail(TELLORA_MISUSE, error.what());
    }
    // Stays outside the inner try, so that an out_of_range thrown while speaking is not taken for
    // a bad code.
    return speak(list);
  });
}

// Feeds the voice's samples to the C callback piece by piece. It can throw, so its callers run it
// inside Guarded or WithCodes.
int Render(const tellora::Voice& voice, std::span<const tellora::Code> codes,
           tellora_audio_callback callback, void* user) {
  const std::size_t channels = voice.Format().channels;
  const bool finished = tellora::RenderTo(voice, codes, [&](std::span<const std::int16_t> samples) {
    // The callback is told frames, not samples: 512 samples in 2 channels are 256 frames. Any
    // result of it but 0 stops the rendering.
    return callback(samples.data(), samples.size() / channels, user) == 0;
  });
  return finished ? TELLORA_OK : Fail(TELLORA_STOPPED, "stopped by the audio callback");
}

// Stores as many of translated as capacity holds; TELLORA_TOOBIG when they are not all stored.
int StoreCodes(std::span<const tellora::Code> translated, tellora_code* codes, std::size_t capacity,
               std::size_t* count) {
  *count = translated.size();
  // count already holds the full number, so a caller can ask with capacity 0, allocate that many
  // codes and call again. With 10 codes and room for 4, the first 4 are stored, count is 10 and
  // the result is TELLORA_TOOBIG.
  const std::size_t stored = std::min(capacity, translated.size());
  for (std::size_t i = 0; i < stored; ++i) {
    const tellora::Code& code = translated[i];
    codes[i] = {code.allophone, static_cast<std::uint8_t>(code.wordStart), code.pause};
  }
  // An empty translation is a success even with capacity 0.
  if (stored == translated.size()) return TELLORA_OK;
  return Fail(TELLORA_TOOBIG, std::to_string(translated.size()) + " codes do not fit in " +
                                  std::to_string(capacity));
}

}  // namespace

// What a C translator handle points to. The translator keeps a pointer to the sink beside it, so
// the two live and die together.
struct tellora_translator {
  tellora::Translator translator;
  TCallbackSink sink;
  bool busy = false;  // translating: its diagnostic callback runs within the call
};

namespace {

// The translator is not re-entrant: a diagnostic callback that used it again would translate
// over the translation that called it.
int Busy() {
  return Fail(TELLORA_MISUSE,
              "the translator is busy: its diagnostic callback cannot use it while it translates");
}

// Marks the translator busy while a call uses it.
class TBusy {
 public:
  explicit TBusy(tellora_translator& translator) : FTranslator(translator) {
    FTranslator.busy = true;
  }
  // Runs on an exception too, so a translation that throws does not leave the handle refusing
  // later calls.
  ~TBusy() { FTranslator.busy = false; }
  // A copy would clear the flag when it died, while the first object's call was still running.
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  tellora_translator& FTranslator;
};

// The arguments of a call that translates text into the caller's array of codes.
int CheckTranslation(const tellora_translator* translator, const char* text,
                     const tellora_code* codes, size_t capacity, const size_t* count) {
  if (translator == nullptr) return Misuse("translator");
  if (text == nullptr) return Misuse("text");
  if (count == nullptr) return Misuse("count");
  // A null array is allowed with capacity 0, the way to ask only for the number of codes.
  if (codes == nullptr && capacity > 0) return Misuse("codes");
  // Comes after the null checks, as it reads through translator.
  if (translator->busy) return Busy();
  return TELLORA_OK;
}

}  // namespace

// What a C voice handle points to. The failures are kept apart because the pointer is to the base
// class Voice, while the list comes from SampleVoice; a smooth voice leaves it empty.
struct tellora_voice {
  std::unique_ptr<tellora::Voice> voice;
  std::vector<tellora::SampleFailure> failures;  // the sample voice's
};

extern "C" {

const char* tellora_version(void) { return TELLORA_VERSION_STRING; }

int tellora_version_number(void) { return TELLORA_VERSION_NUMBER; }

// The pointer leads into this thread's string, so the next failure on the thread may change the
// text or move it. Copy it to keep it.
const char* tellora_errmsg(void) { return gLastError.c_str(); }

int tellora_allophone(int code, const char** name, const char** token, int* duration_ms) {
  // Checked before the table is read. On failure the caller's variables are left untouched.
  if (code < 0 || code >= tellora::kAllophoneCount) {
    return Fail(TELLORA_MISUSE, "allophone code " + std::to_string(code) + " is not 0 to 63");
  }
  const tellora::AllophoneInfo& allophone = tellora::Allophone(code);
  // Each output is optional: a null pointer means that the caller does not want that value.
  if (name != nullptr) *name = allophone.name;
  if (token != nullptr) *token = allophone.token;
  if (duration_ms != nullptr) *duration_ms = allophone.durationMs;
  return TELLORA_OK;
}

int tellora_translator_new(tellora_translator** translator) {
  if (translator == nullptr) return Misuse("translator");
  return Guarded([&] {
    *translator = new tellora_translator;
    return TELLORA_OK;
  });
}

void tellora_translator_free(tellora_translator* translator) { delete translator; }

int tellora_translator_set_diagnostics(tellora_translator* translator,
                                       tellora_diagnostic_callback callback, void* user) {
  if (translator == nullptr) return Misuse("translator");
  if (translator->busy) return Busy();
  translator->sink.callback = callback;
  translator->sink.user = user;
  // Without a callback the sink is taken away altogether, as its Report would call a null pointer.
  translator->translator.SetDiagnosticSink(callback != nullptr ? &translator->sink : nullptr);
  return TELLORA_OK;
}

int tellora_translator_set_pronunciation(tellora_translator* translator, int pronunciation) {
  if (translator == nullptr) return Misuse("translator");
  if (translator->busy) return Busy();
  // Any int can come in from C, so other values are refused here instead of falling into the Rules
  // branch below.
  if (pronunciation != TELLORA_PRONOUNCE_RULES && pronunciation != TELLORA_PRONOUNCE_DICTIONARY)
    return Fail(TELLORA_MISUSE, "pronunciation " + std::to_string(pronunciation) +
                                    " is neither TELLORA_PRONOUNCE_RULES nor _DICTIONARY");
  // What SetPronunciation throws becomes TELLORA_ERROR.
  return Guarded([&] {
    translator->translator.SetPronunciation(pronunciation == TELLORA_PRONOUNCE_DICTIONARY
                                                ? tellora::Pronunciation::Dictionary
                                                : tellora::Pronunciation::Rules);
    return TELLORA_OK;
  });
}

int tellora_translator_set_words(tellora_translator* translator, const char* path) {
  if (translator == nullptr) return Misuse("translator");
  if (translator->busy) return Busy();
  if (path == nullptr) {
    // A null path takes the user's words away, and no file is read.
    translator->translator.SetUserWords(nullptr);
    return TELLORA_OK;
  }
  // Report passes the kind to C as a plain int, so the enumerator and the C constant must have the
  // same value.
  static_assert(static_cast<int>(tellora::DiagnosticKind::UserWords) ==
                TELLORA_DIAGNOSTIC_USER_WORDS);
  return Guarded([&] {
    const TBusy busy(*translator);  // its callback hears of the lines skipped
    std::vector<tellora::UserWordsProblem> problems;
    // If Read throws, the words set earlier stay in use, since the new ones are handed over only
    // at the end.
    auto words =
        std::make_shared<const tellora::UserWords>(tellora::UserWords::Read(path, problems));
    // With no callback set, the problems go to standard error. Problems alone do not make the call
    // fail.
    tellora::DiagnosticSink& sink = translator->sink.callback != nullptr
                                        ? static_cast<tellora::DiagnosticSink&>(translator->sink)
                                        : tellora::StandardErrorSink();
    for (const tellora::UserWordsProblem& problem : problems) {
      // Gives lines of the form path:line: message, such as "words.txt:12: " followed by the
      // problem.
      const std::string line =
          std::string(path) + ":" + std::to_string(problem.line) + ": " + problem.message;
      sink.Report(tellora::DiagnosticKind::UserWords, line);
    }
    translator->translator.SetUserWords(std::move(words));
    return TELLORA_OK;
  });
}

int tellora_translate(tellora_translator* translator, const char* text, tellora_code* codes,
                      size_t capacity, size_t* count) {
  // Checked outside Guarded and before TBusy: a nested call must be turned away without clearing
  // the flag of the call around it.
  if (const int checked = CheckTranslation(translator, text, codes, capacity, count);
      checked != TELLORA_OK) {
    return checked;
  }
  return Guarded([&] {
    const TBusy busy(*translator);
    tellora::CodeString translated;
    translator->translator.Translate(text, translated);
    const int stored = StoreCodes(translated, codes, capacity, count);
    // TELLORA_TOOBIG goes before TELLORA_TRUNCATED, so a caller who retries with a larger array
    // can still learn of the truncation. With TELLORA_TRUNCATED the codes that were kept are all
    // in the array.
    if (stored != TELLORA_OK || !translated.Truncated()) return stored;
    return Fail(TELLORA_TRUNCATED, "the text gives more than " + std::to_string(TELLORA_MAX_CODES) +
                                       " codes: those after them are dropped");
  });
}

int tellora_translate_text(tellora_translator* translator, const char* text, tellora_code* codes,
                           size_t capacity, size_t* count) {
  if (const int checked = CheckTranslation(translator, text, codes, capacity, count);
      checked != TELLORA_OK) {
    return checked;
  }
  return Guarded([&] {
    const TBusy busy(*translator);
    std::vector<tellora::Code> translated;
    // The codes go into a growing vector, not a CodeString, so there is no TELLORA_TRUNCATED here.
    tellora::TranslateText(translator->translator, text, translated);
    return StoreCodes(translated, codes, capacity, count);
  });
}

int tellora_voice_load(const char* folder, tellora_voice** voice) {
  if (folder == nullptr) return Misuse("folder");
  if (voice == nullptr) return Misuse("voice");
  return Guarded([&] {
    const std::string found = tellora::FindPhonemeFolder(folder);
    // An empty name means that no folder was found; the message then lists the places that were
    // candidates.
    if (found.empty()) {
      return Fail(TELLORA_ERROR, "no voice found in " + tellora::PhonemeFolderCandidates());
    }
    auto samples = std::make_unique<tellora::SampleVoice>(tellora::SampleVoice::Load(found));
    // Copied while samples still has its own type; after the move only the base class is at hand.
    // A voice can load with failures and still give TELLORA_OK, so callers should ask
    // tellora_voice_failure_count.
    std::vector<tellora::SampleFailure> failures = samples->Failures();
    *voice = new tellora_voice{std::move(samples), std::move(failures)};
    return TELLORA_OK;
  });
}

int tellora_voice_smooth(double rate_wpm, double pitch_hz, tellora_voice** voice) {
  if (voice == nullptr) return Misuse("voice");
  tellora::SmoothSettings settings;
  // 0 stands for "not given" and keeps the default of SmoothSettings; the same goes for the pitch.
  if (rate_wpm != 0.0) settings.rateWpm = rate_wpm;
  if (pitch_hz != 0.0) settings.pitchHz = pitch_hz;
  try {
    *voice = new tellora_voice{std::make_unique<tellora::SmoothVoice>(settings), {}};
    return TELLORA_OK;
  } catch (const std::out_of_range& error) {
    // A setting the voice refuses as out of range is the caller's mistake, hence TELLORA_MISUSE.
    return Fail(TELLORA_MISUSE, error.what());
  } catch (const std::bad_alloc&) {
    return Fail(TELLORA_ERROR, "out of memory");
  }
}

void tellora_voice_free(tellora_voice* voice) { delete voice; }

int tellora_voice_format(const tellora_voice* voice, unsigned* rate_hz, unsigned* channels) {
  if (voice == nullptr) return Misuse("voice");
  const tellora::PcmFormat format = voice->voice->Format();
  if (rate_hz != nullptr) *rate_hz = format.rateHz;
  if (channels != nullptr) *channels = format.channels;
  return TELLORA_OK;
}

// A null voice counts as having no failures, and no message is recorded.
size_t tellora_voice_failure_count(const tellora_voice* voice) {
  return voice != nullptr ? voice->failures.size() : 0;
}

int tellora_voice_failure(const tellora_voice* voice, size_t index, int* code,
                          const char** reason) {
  if (voice == nullptr) return Misuse("voice");
  const auto& failures = voice->failures;
  // Valid indexes run from 0 to the count less one, so a voice without failures refuses index 0
  // too.
  if (index >= failures.size()) {
    return Fail(TELLORA_MISUSE,
                "failure " + std::to_string(index) + " of " + std::to_string(failures.size()));
  }
  if (code != nullptr) *code = failures[index].code;
  // Points into the voice's own list, which does not change after loading: good until
  // tellora_voice_free.
  if (reason != nullptr) *reason = failures[index].reason.c_str();
  return TELLORA_OK;
}

int tellora_render(const tellora_voice* voice, const tellora_code* codes, size_t count,
                   tellora_audio_callback callback, void* user) {
  if (voice == nullptr) return Misuse("voice");
  // No codes at all is a valid request, and the pointer may then be null.
  if (codes == nullptr && count > 0) return Misuse("codes");
  if (callback == nullptr) return Misuse("callback");
  return WithCodes(codes, count, [&](std::span<const tellora::Code> list) {
    return Render(*voice->voice, list, callback, user);
  });
}

int tellora_render_text(tellora_translator* translator, const tellora_voice* voice,
                        const char* text, tellora_audio_callback callback, void* user) {
  if (translator == nullptr) return Misuse("translator");
  if (voice == nullptr) return Misuse("voice");
  if (text == nullptr) return Misuse("text");
  if (callback == nullptr) return Misuse("callback");
  if (translator->busy) return Busy();
  return Guarded([&] {
    std::vector<tellora::Code> codes;
    {
      // Lasts for the translation only. The audio callback runs after this block, so it may use
      // the translator again.
      const TBusy busy(*translator);
      tellora::TranslateText(translator->translator, text, codes);
    }
    return Render(*voice->voice, codes, callback, user);
  });
}

int tellora_render_wav(const tellora_voice* voice, const tellora_code* codes, size_t count,
                       const char* path) {
  if (voice == nullptr) return Misuse("voice");
  if (codes == nullptr && count > 0) return Misuse("codes");
  if (path == nullptr) return Misuse("path");
  return WithCodes(codes, count, [&](std::span<const tellora::Code> list) {
    const std::error_code ec = tellora::WriteWavFile(path, *voice->voice, list);
    // WriteWavFile returns its failures as an error code, while what it throws goes through
    // Guarded in WithCodes.
    if (!ec) return TELLORA_OK;
    return Fail(TELLORA_ERROR, "cannot write " + std::string(path) + ": " +
                                   (ec == std::errc::value_too_large
                                        ? "the speech is longer than a WAV file holds (4 GiB)"
                                        : ec.message()));
  });
}

}  // extern "C"
