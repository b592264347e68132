#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// A voice turns allophone codes into 16-bit PCM. SampleVoice speaks each allophone with a sample
// of its own, loaded from a folder of 64 WAV files; SmoothVoice synthesizes the whole sequence.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/export.h"

namespace tellora {

// Interleaved signed 16-bit samples in the machine's byte order.
struct PcmFormat {
  std::uint32_t rateHz = 22050;
  std::uint32_t channels = 1;

  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// One rendering of a code sequence, delivered in chunks, so that it can be played as it is made
// and given up between any two chunks.
class TELLORA_API Rendering {
 public:
  virtual ~Rendering() = default;
  virtual PcmFormat Format() const = 0;
  // Fills out (at least one frame long) with whole frames; gives the number of frames written,
  // 0 once the end is reached.
  virtual std::size_t Render(std::span<std::int16_t> out) = 0;
  // How many of the codes have been rendered completely.
  virtual std::size_t CodesDone() const = 0;
  virtual std::size_t CodeCount() const = 0;
};

class TELLORA_API Voice {
 public:
  virtual ~Voice() = default;
  virtual PcmFormat Format() const = 0;
  // Starts a rendering of codes; the rendering keeps what it needs, so codes may go after.
  // Throws std::out_of_range for a code of 64 or more, naming it and where it stands.
  virtual std::unique_ptr<Rendering> Start(std::span<const Code> codes) const = 0;
  // How many frames a rendering of codes gives, found without making their sound where the
  // voice can; this one renders them.
  virtual std::uint64_t FrameCount(std::span<const Code> codes) const;
};

// A voice louder or softer than another: each sample of its renderings multiplied by gain (0
// and up; 1 leaves them as they are), clipped to 16 bits.
class TELLORA_API ScaledVoice final : public Voice {
 public:
  ScaledVoice(std::shared_ptr<const Voice> inner, double gain);

  PcmFormat Format() const override;
  std::unique_ptr<Rendering> Start(std::span<const Code> codes) const override;
  std::uint64_t FrameCount(std::span<const Code> codes) const override;

 private:
  std::shared_ptr<const Voice> FInner;
  double FGain;
};

// The same for one rendering.
TELLORA_API std::unique_ptr<Rendering> ScaledRendering(std::unique_ptr<Rendering> rendering,
                                                       double gain);

// A sample that could not be loaded, and why.
struct SampleFailure {
  int code;
  std::string path;
  std::string reason;
};

class TELLORA_API SampleVoice final : public Voice {
 public:
  // A voice without samples: every code is silent.
  SampleVoice();
  // Loads "<NAME>.wav" (names matched without regard to case) for each allophone from folder.
  // A sample that cannot be loaded is silent and listed in Failures(), in code order. The voice
  // speaks in the rate of AA's sample (failing that, the first that loads) and in its channels,
  // one or two, as 16-bit PCM; every sample is converted to it. A sample must be a regular file,
  // have a rate of 4,000 to 192,000 Hz, last at most 5 s and hold all the sound it claims.
  static SampleVoice Load(const std::string& folder);

  PcmFormat Format() const override;
  std::unique_ptr<Rendering> Start(std::span<const Code> codes) const override;
  std::uint64_t FrameCount(std::span<const Code> codes) const override;

  const std::vector<SampleFailure>& Failures() const;
  // Whether the sample of code loaded; a code without one is silent.
  bool HasSample(int code) const;
  // Whether any sample loaded at all.
  bool Usable() const;
  // The PCM of one allophone in the voice's format; empty when it failed to load.
  std::span<const std::int16_t> Sample(int code) const;

  struct Bank;

 private:
  explicit SampleVoice(std::shared_ptr<const Bank> bank);
  std::shared_ptr<const Bank> FBank;  // shared with the renderings
};

// How the smooth voice speaks.
struct SmoothSettings {
  static constexpr double kMinRateWpm = 80.0, kMaxRateWpm = 350.0, kDefaultRateWpm = 170.0;
  static constexpr double kMinPitchHz = 60.0, kMaxPitchHz = 300.0, kDefaultPitchHz = 110.0;
  double rateWpm = kDefaultRateWpm;  // words a minute, pauses included
  double pitchHz = kDefaultPitchHz;  // the base pitch, around which the intonation moves

  friend bool operator==(const SmoothSettings&, const SmoothSettings&) = default;
};

// The smooth voice speaks the same codes with the library's formant synthesizer, as one
// continuous utterance: the sounds glide into each other, one voice source runs through each
// phrase, the pitch falls over a statement and rises at a question, and the pauses between words
// are left out. It needs no files; its sounds come from the allophone table built into the
// library. Its format is 16-bit mono at 22050 Hz.
class TELLORA_API SmoothVoice final : public Voice {
 public:
  // Throws std::out_of_range for a rate or a pitch outside the ranges of SmoothSettings.
  explicit SmoothVoice(const SmoothSettings& settings = {});

  PcmFormat Format() const override;
  std::unique_ptr<Rendering> Start(std::span<const Code> codes) const override;
  // From the timing the voice plans, without synthesizing.
  std::uint64_t FrameCount(std::span<const Code> codes) const override;
  const SmoothSettings& Settings() const { return FSettings; }

 private:
  SmoothSettings FSettings;
};

// The voices by name, as the command, the window's options file and the speech-dispatcher module
// name them: "samples" (SampleVoice) and "smooth" (SmoothVoice).
enum class VoiceKind { Samples, Smooth };
inline constexpr VoiceKind kVoiceKinds[] = {VoiceKind::Samples, VoiceKind::Smooth};

// The voice's name, in lower case.
TELLORA_API const char* VoiceKindName(VoiceKind kind);
// The voice that name names, its letters in any case ("Smooth", "SAMPLES"); nothing for a name
// that is no voice's.
TELLORA_API std::optional<VoiceKind> VoiceKindByName(std::string_view name);

// The folder of the voice: chosen when not empty; otherwise the first folder that exists of
// ./phonemes, $TELLORA_PHONEMES, the voice of the running program (phonemes in its build tree,
// or share/tellora/phonemes under its prefix) and the voice installed with the library. Empty
// when there is none.
TELLORA_API std::string FindPhonemeFolder(const std::string& chosen = {});
// The folders FindPhonemeFolder tries, for messages: "phonemes, /usr/share/tellora/phonemes".
TELLORA_API std::string PhonemeFolderCandidates();

}  // namespace tellora
