// The module's voices: a long message is spoken piece by piece, as one rendering.
#include "voices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tellora/render.hpp"
#include "tellora/translator.hpp"
#include "wav_fixtures.h"

namespace tellora::speechd {
namespace {

// Renders to the end; the codes done never go back and end at the count.
std::vector<std::int16_t> RenderWhole(Rendering& rendering) {
  std::vector<std::int16_t> all, chunk(777);
  std::size_t done = 0;
  while (const std::size_t frames = rendering.Render(chunk)) {
    all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(frames));
    EXPECT_GE(rendering.CodesDone(), done);
    done = rendering.CodesDone();
  }
  EXPECT_EQ(rendering.CodesDone(), rendering.CodeCount());
  return all;
}

// codes in stretches of the given lengths, one after another and again from the first.
CodeSource InStretches(std::vector<Code> codes, std::vector<std::size_t> lengths) {
  return [codes = std::move(codes), lengths = std::move(lengths), next = std::size_t{0},
          turn = std::size_t{0}](std::vector<Code>& stretch) mutable {
    if (next == codes.size()) return false;
    const std::size_t length = std::min(lengths[turn++ % lengths.size()], codes.size() - next);
    stretch.assign(codes.begin() + static_cast<std::ptrdiff_t>(next),
                   codes.begin() + static_cast<std::ptrdiff_t>(next + length));
    next += length;
    return true;
  };
}

TEST(TVoices, ALongMessageIsSpokenWholePieceByPiece) {
  testing::TTempFolder temp;
  const std::string folder = temp / "voice";
  std::filesystem::create_directory(folder);
  testing::WriteVoice(folder, {22050, 1, 16}, 50);
  const TVoices voices = TVoices::Load(folder);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "A sentence, and another one; then more. ";
  Translator translator;
  std::vector<Code> codes;
  TranslateText(translator, text, codes);
  ASSERT_GT(codes.size(), 3000u);
  const TVoiceSettings settings{170.0, 110.0, 1.0};

  // The samples play end to end: pieces or not, the same sound.
  const auto samples = voices.Start("samples", InStretches(codes, {codes.size()}), settings);
  EXPECT_EQ(RenderWhole(*samples), RenderToBuffer(SampleVoice::Load(folder), codes));
  EXPECT_EQ(samples->CodeCount(), codes.size());

  // The smooth voice plans a piece at a time, cut where it would be from all the codes at once,
  // whatever stretches they come in.
  const std::vector<std::int16_t> speech =
      RenderWhole(*voices.Start("smooth", InStretches(codes, {codes.size()}), settings));
  EXPECT_EQ(RenderWhole(*voices.Start("smooth", InStretches(codes, {1, 7, 300, 1500}), settings)),
            speech);
  const auto whole = RenderToBuffer(SmoothVoice(), codes);
  EXPECT_NEAR(double(speech.size()), double(whole.size()), 0.05 * double(whole.size()));
}

}  // namespace
}  // namespace tellora::speechd
