// The sample voice: one sample per allophone, loaded once, played end to end.
#include <algorithm>
#include <optional>

#include "speech/allophones.h"
#include "speech/pcm_convert.h"
#include "speech/sample_files.h"
#include "speech/wav_file.h"
#include "tellora/voice.hpp"

namespace tellora {

namespace {

constexpr int kFormatCode = 24;  // AA: its sample gives the voice its format

PcmFormat FormatOf(const TWavData& wav) {
  return {static_cast<std::uint32_t>(wav.sampleRateHz), static_cast<std::uint32_t>(wav.channels)};
}

// A voice speaks in one or two channels: a sample of many channels converted to many channels
// would make every other sample as large, read from however small a file.
constexpr std::uint32_t kMostVoiceChannels = 2;

PcmFormat VoiceFormatOf(const TWavData& wav) {
  PcmFormat format = FormatOf(wav);
  format.channels = std::min(format.channels, kMostVoiceChannels);
  return format;
}

}  // namespace

struct [[gnu::visibility("hidden")]] SampleVoice::Bank {
  PcmFormat format;
  std::array<std::vector<std::int16_t>, kAllophoneCount> samples;
  std::array<bool, kAllophoneCount> loaded{};
  std::vector<SampleFailure> failures;
};

namespace {

class TSampleRendering final : public Rendering {
 public:
  TSampleRendering(std::shared_ptr<const SampleVoice::Bank> bank, std::span<const Code> codes)
      : FBank(std::move(bank)), FCodes(codes.begin(), codes.end()) {}

  PcmFormat Format() const override { return FBank->format; }
  std::size_t Render(std::span<std::int16_t> out) override {
    const std::size_t channels = FBank->format.channels;
    std::size_t written = 0;  // samples, not frames
    const std::size_t room = out.size() / channels * channels;
    while (written < room && FNext < FCodes.size()) {
      const auto& sample = FBank->samples[FCodes[FNext].allophone];
      const std::size_t take = std::min(room - written, sample.size() - FPlayed);
      std::copy_n(sample.begin() + static_cast<std::ptrdiff_t>(FPlayed), take,
                  out.begin() + written);
      written += take;
      FPlayed += take;
      if (FPlayed == sample.size()) {
        ++FNext;
        FPlayed = 0;
      }
    }
    return written / channels;
  }
  std::size_t CodesDone() const override { return FNext; }
  std::size_t CodeCount() const override { return FCodes.size(); }

 private:
  std::shared_ptr<const SampleVoice::Bank> FBank;
  std::vector<Code> FCodes;
  std::size_t FNext = 0;    // the code being rendered
  std::size_t FPlayed = 0;  // samples of its sample already delivered
};

}  // namespace

SampleVoice::SampleVoice() : FBank(std::make_shared<Bank>()) {}

SampleVoice::SampleVoice(std::shared_ptr<const Bank> bank) : FBank(std::move(bank)) {}

// The voice's format comes first, so that each sample is converted as soon as it is read and
// only one is held as read at a time.
SampleVoice SampleVoice::Load(const std::string& folder) {
  auto bank = std::make_shared<Bank>();
  const auto paths = SampleFilePaths(folder);
  std::array<std::optional<std::string>, kAllophoneCount> refused;
  const auto read = [&](int code) -> std::optional<TWavData> {
    try {
      return ReadWav(paths[code]);
    } catch (const EWavError& error) {
      refused[code] = error.Reason();
      return std::nullopt;
    }
  };
  std::optional<TWavData> first = read(kFormatCode);
  int firstCode = kFormatCode;
  for (int code = 0; !first && code < kAllophoneCount; ++code) {
    if (code != kFormatCode) first = read(firstCode = code);
  }
  if (first) bank->format = VoiceFormatOf(*first);
  for (int code = 0; code < kAllophoneCount; ++code) {
    if (refused[code]) continue;
    std::optional<TWavData> wav = code == firstCode ? std::move(first) : read(code);
    if (!wav) continue;
    bank->samples[code] = ConvertPcm(wav->samples, FormatOf(*wav), bank->format);
    bank->loaded[code] = true;
  }
  for (int code = 0; code < kAllophoneCount; ++code) {
    if (refused[code]) bank->failures.push_back({code, paths[code], *refused[code]});
  }
  return SampleVoice(std::move(bank));
}

PcmFormat SampleVoice::Format() const { return FBank->format; }

std::unique_ptr<Rendering> SampleVoice::Start(std::span<const Code> codes) const {
  CheckAllophoneCodes(codes);
  return std::make_unique<TSampleRendering>(FBank, codes);
}

std::uint64_t SampleVoice::FrameCount(std::span<const Code> codes) const {
  CheckAllophoneCodes(codes);
  std::uint64_t samples = 0;
  for (const Code& code : codes) samples += FBank->samples[code.allophone].size();
  return samples / std::max<std::uint32_t>(FBank->format.channels, 1);
}

const std::vector<SampleFailure>& SampleVoice::Failures() const { return FBank->failures; }

bool SampleVoice::HasSample(int code) const {
  return code >= 0 && code < kAllophoneCount && FBank->loaded[code];
}

bool SampleVoice::Usable() const {
  return std::find(FBank->loaded.begin(), FBank->loaded.end(), true) != FBank->loaded.end();
}

std::span<const std::int16_t> SampleVoice::Sample(int code) const {
  if (code < 0 || code >= kAllophoneCount) return {};
  return FBank->samples[code];
}

}  // namespace tellora
