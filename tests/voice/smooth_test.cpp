// The smooth voice, measured on what it renders: it streams the same bytes in pieces of any
// size, joins its sounds without gaps or clicks, moves the formants from a stop toward the
// vowel, lets the pitch fall over a statement and rise at a question, and speaks at the rate
// asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "lpc.h"
#include "pitch.h"
#include "sp0256emulator.h"
#include "speech/allophones.h"
#include "tellora/translator.hpp"
#include "voice/allophone_table.h"
#include "voice/smooth_plan.h"
#include "voice/smooth_tables.h"
#include "voice/smooth_tracks.h"
#include "voice/smooth_voice.h"

using namespace tellora::voice;
using namespace tellora::voice::test;
using tellora::Code;
using tellora::SmoothSettings;
using tellora::Stress;

namespace {

constexpr double kRateHz = TSmoothVoice::kSampleRateHz;

int CodeOf(const std::string& name) {
  for (int code = 0; code < tellora::kAllophoneCount; ++code)
    if (name == tellora::kAllophoneNames[code]) return code;
  ADD_FAILURE() << name << " is no allophone";
  return 0;
}

// Codes as the translator notes them, from allophone names: "|" is the pause between two
// words, "." "?" "!" and "," the pauses of those marks. a name followed by "*" is a vowel that the
// pronouncing dictionary stresses, by "~" one it leaves unstressed.
std::vector<Code> Codes(const std::string& text) {
  std::vector<Code> codes;
  std::istringstream in(text);
  std::string token;
  bool wordStart = true;
  while (in >> token) {
    if (token == "|") {
      codes.push_back({3});
      codes.push_back({2});
      wordStart = true;
    } else if (token == "." || token == "?" || token == "!") {
      codes.push_back({3});
      codes.push_back({2});
      for (std::uint8_t pause : {4, 4, 3}) codes.push_back({pause, false, token[0]});
      wordStart = true;
    } else if (token == ",") {
      codes.push_back({3});
      codes.push_back({2});
      codes.push_back({4, false, ','});
      wordStart = true;
    } else {
      Stress stress = Stress::Unknown;
      if (token.back() == '*' || token.back() == '~') {
        stress = token.back() == '*' ? Stress::Stressed : Stress::Unstressed;
        token.pop_back();
      }
      codes.push_back({static_cast<std::uint8_t>(CodeOf(token)), wordStart, 0, stress});
      wordStart = false;
    }
  }
  return codes;
}

// The codes of an English text as the translator gives them, without notes.
std::vector<Code> Translated(const std::string& text) {
  tellora::TSP0256Emulator engine;
  engine.Translate(text.c_str());
  std::vector<Code> codes;
  for (const unsigned char* p = engine.GetCodes(); *p != 0; ++p)
    codes.push_back({static_cast<std::uint8_t>(*p - 1)});
  return codes;
}

class SmoothVoiceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { voice = new TSmoothVoice(); }
  static void TearDownTestSuite() { delete voice; }

  static std::vector<std::int16_t> Render(const std::vector<Code>& codes,
                                          const SmoothSettings& settings = {}) {
    TSmoothRendering rendering(*voice, codes, settings);
    std::vector<std::int16_t> pcm(rendering.SampleCount());
    EXPECT_EQ(rendering.Render(pcm), pcm.size());
    return pcm;
  }

  static size_t SampleAt(double ms) { return static_cast<size_t>(ms * kRateHz / 1000.0); }

  static inline TSmoothVoice* voice = nullptr;
};

const std::string kSentence =
    "WW IY | WW ER2 | AO LL | IH NN1 | LL AY NN1 | AE ZZ | DH1 IY | SH OW .";

TEST_F(SmoothVoiceTest, RendersTheSameBytesInPiecesOfAnySizeAndAgain) {
  const std::vector<Code> codes = Codes(kSentence);
  const std::vector<std::int16_t> whole = Render(codes);
  ASSERT_GT(whole.size(), SampleAt(1000));
  EXPECT_EQ(Render(codes), whole);
  for (size_t piece : {1u, 7u, 1000u}) {
    TSmoothRendering rendering(*voice, codes);
    std::vector<std::int16_t> joined, buffer(piece);
    size_t lastDone = 0;
    while (size_t n = rendering.Render(buffer)) {
      joined.insert(joined.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
      EXPECT_GE(rendering.CodesDone(), lastDone);
      lastDone = rendering.CodesDone();
    }
    EXPECT_EQ(joined, whole) << "pieces of " << piece;
    EXPECT_EQ(rendering.CodesDone(), rendering.CodeCount());
  }
}

TEST_F(SmoothVoiceTest, NothingOrOnlyPausesGiveSilence) {
  EXPECT_TRUE(Render({}).empty());
  const std::vector<std::int16_t> pause = Render(Codes("."));
  EXPECT_GE(pause.size(), SampleAt(500));
  EXPECT_TRUE(std::all_of(pause.begin(), pause.end(), [](std::int16_t s) { return s == 0; }));
}

// Inside a phrase of voiced sounds the voice never drops to near silence, and no boundary
// between two voiced sonorants makes a click: near the boundary the signal's sharpest bend is
// no sharper than those of the glottal pulses around it.
TEST_F(SmoothVoiceTest, JoinsWithoutGapsOrClicks) {
  const std::vector<Code> codes = Codes(kSentence);
  TSmoothRendering rendering(*voice, codes);
  std::vector<std::int16_t> pcm(rendering.SampleCount());
  rendering.Render(pcm);
  const std::vector<TSegment>& segments = rendering.Plan().Segments();
  const TPhrase& phrase = rendering.Plan().Phrases().at(0);

  const size_t window = SampleAt(10.0);
  std::vector<double> levels;
  for (size_t start = SampleAt(phrase.startMs + 20.0);
       start + window < SampleAt(phrase.endMs - 20.0); start += window) {
    double sum = 0.0;
    for (size_t n = start; n < start + window; ++n) sum += double(pcm[n]) * pcm[n];
    levels.push_back(std::sqrt(sum / double(window)));
  }
  std::sort(levels.begin(), levels.end());
  EXPECT_GT(levels.front(), levels[levels.size() / 2] * std::pow(10.0, -30.0 / 20.0))
      << "a gap 30 dB under the median";

  auto bend = [&](size_t n) {
    return std::abs(int(pcm[n]) - 2 * int(pcm[n - 1]) + int(pcm[n - 2]));
  };
  auto sonorant = [](const TSegment& s) {
    return s.row->kind == TSoundKind::Vowel || s.row->kind == TSoundKind::Nasal ||
           s.row->kind == TSoundKind::Liquid;
  };
  int boundaries = 0;
  const TSegment* before = nullptr;
  for (const TSegment& s : segments) {
    if (s.durationMs <= 0.0) continue;
    const bool inside = s.startMs > phrase.startMs + 20.0 && s.startMs < phrase.endMs - 20.0;
    if (inside && before != nullptr && sonorant(*before) && sonorant(s)) {
      const size_t at = SampleAt(s.startMs), near = SampleAt(1.5), around = SampleAt(20.0);
      int atBoundary = 0, elsewhere = 0;
      for (size_t n = at - around; n < at + around; ++n) {
        int& sharpest = n + near >= at && n <= at + near ? atBoundary : elsewhere;
        sharpest = std::max(sharpest, bend(n));
      }
      EXPECT_LE(atBoundary, 1.5 * elsewhere)
          << "click at " << s.row->name << ", " << s.startMs << " ms";
      ++boundaries;
    }
    before = &s;
  }
  EXPECT_GE(boundaries, 8);
}

// F2 in the first voiced stretch of a vowel lies toward the stop's locus and then moves to
// the vowel's own target: up from a labial before IY, down from an alveolar before AO, down
// from a velar before AA.
struct TTransitionCase {
  const char* codes;
  const char* vowel;
  int direction;  // +1: F2 rises into the vowel, -1: it falls
};

class StopVowelTransitionTest : public SmoothVoiceTest,
                                public testing::WithParamInterface<TTransitionCase> {};

TEST_P(StopVowelTransitionTest, SecondFormantMovesTowardTheVowel) {
  const TTransitionCase c = GetParam();
  TSmoothRendering rendering(*voice, Codes(c.codes));
  std::vector<std::int16_t> pcm(rendering.SampleCount());
  rendering.Render(pcm);
  const auto& segments = rendering.Plan().Segments();
  const auto vowel = std::find_if(segments.begin(), segments.end(),
                                  [&](const TSegment& s) { return s.row->name == c.vowel; });
  ASSERT_NE(vowel, segments.end());
  const double target = vowel->row->onset[1].frequencyHz;

  auto f2At = [&](double ms) {
    const size_t from = SampleAt(ms), length = SampleAt(20.0);
    const std::vector<double> stretch(pcm.begin() + static_cast<long>(from),
                                      pcm.begin() + static_cast<long>(from + length));
    // F2: the lowest peak above where F1 can be.
    for (double peak : EnvelopePeaks(Lpc(stretch), 3500.0, kRateHz))
      if (peak > 900.0) return peak;
    return 0.0;
  };
  const double early = f2At(vowel->startMs);
  const double late = f2At(vowel->startMs + std::max(60.0, vowel->durationMs / 2.0) - 10.0);
  SCOPED_TRACE(std::string(c.codes) + ": F2 " + std::to_string(early) + " then " +
               std::to_string(late) + ", target " + std::to_string(target));
  EXPECT_GT(c.direction * (late - early), 60.0);
  EXPECT_LT(std::abs(late - target), std::abs(early - target));
  EXPECT_LT(std::abs(late - target), 0.12 * target);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopVowelTransitionTest,
                         testing::Values(TTransitionCase{"AX | BB2 IY DD1 .", "IY", +1},
                                         TTransitionCase{"AX | DD2 AO LL .", "AO", -1},
                                         TTransitionCase{"AX | GG3 AA TT2 .", "AA", -1},
                                         TTransitionCase{"AX | PP IY LL .", "IY", +1}));

// The formant tracks of a vowel, every millisecond from its start to its end.
std::vector<TVoiceFrame> VowelTracks(const TSmoothVoice& voice, const std::string& codes,
                                     const char* vowel, const SmoothSettings& settings = {}) {
  const TSmoothPlan plan(Codes(codes), voice.Rows(), settings);
  TSmoothTracks tracks(plan, voice.Rows(), voice.Gains());
  const auto& segments = plan.Segments();
  const auto v = std::find_if(segments.begin(), segments.end(),
                              [&](const TSegment& s) { return s.row->name == vowel; });
  std::vector<TVoiceFrame> frames;
  if (v == segments.end()) return frames;
  for (double ms = v->startMs; ms < v->EndMs(); ms += 1.0) frames.push_back(tracks.At(ms));
  return frames;
}

// The tense vowels move within themselves: F2 of i rises across the middle half of the vowel,
// that of u falls.
TEST_F(SmoothVoiceTest, TenseVowelsGlideWithinThemselves) {
  for (auto [codes, vowel, direction] :
       {std::tuple{"SS IY .", "IY", +1}, std::tuple{"MM IY NN1 .", "IY", +1},
        std::tuple{"HH1 UW2 .", "UW2", -1}, std::tuple{"MM UW2 VV .", "UW2", -1}}) {
    const std::vector<TVoiceFrame> f = VowelTracks(*voice, codes, vowel);
    ASSERT_GT(f.size(), 40u) << codes;
    const double early = f[f.size() / 4].formants[1].frequencyHz;
    const double late = f[3 * f.size() / 4].formants[1].frequencyHz;
    EXPECT_GT(direction * (late - early), 100.0) << codes << ": F2 " << early << " then " << late;
  }
}

// A short vowel falls short of its F2 toward the consonants beside it, and the more so the faster
// the speech; its F1 still reaches its target.
TEST_F(SmoothVoiceTest, ShortVowelsFallShortOfTheirSecondFormant) {
  auto highest = [&](const char* codes, const char* vowel, int formant, double wpm) {
    SmoothSettings settings;
    settings.rateWpm = wpm;
    double hz = 0.0;
    for (const TVoiceFrame& frame : VowelTracks(*voice, codes, vowel, settings))
      hz = std::max(hz, frame.formants[formant].frequencyHz);
    return hz;
  };
  const char* bib = "AX | BB2 IY BB1 AX .";
  const double iyF2 = voice->Rows()[19].onset[1].frequencyHz;
  EXPECT_GT(highest(bib, "IY", 1, 120.0), iyF2);
  EXPECT_LT(highest(bib, "IY", 1, 300.0), highest(bib, "IY", 1, 120.0) - 100.0);
  EXPECT_NEAR(highest("AX | DD2 AA DD1 AX .", "AA", 0, 300.0),
              voice->Rows()[24].onset[0].frequencyHz, 1.0);
}

// The pitch of each voiced 30 ms frame; 0 where the frame is unvoiced.
std::vector<double> PitchTrack(const std::vector<std::int16_t>& pcm) {
  const size_t frame = static_cast<size_t>(0.030 * kRateHz),
               hop = static_cast<size_t>(0.010 * kRateHz);
  const size_t longest = static_cast<size_t>(kRateHz / 50.0);
  std::vector<double> track;
  for (size_t start = 0; start + frame + longest < pcm.size(); start += hop) {
    const TPeriod period = PeriodOf(pcm, start, frame, kRateHz, 50.0, 400.0);
    track.push_back(period.match > 0.7 && period.energy > 1e6 ? period.hz : 0.0);
  }
  return track;
}

// Median pitch of the first and of the last fifth of the voiced frames, in semitones apart.
double RiseSemitones(const std::vector<double>& track) {
  std::vector<double> voiced;
  for (double f : track)
    if (f > 0.0) voiced.push_back(f);
  const long fifth = static_cast<long>(voiced.size() / 5);
  auto median = [](std::vector<double> part) {
    std::sort(part.begin(), part.end());
    return part[part.size() / 2];
  };
  return 12.0 * std::log2(median({voiced.end() - fifth, voiced.end()}) /
                          median({voiced.begin(), voiced.begin() + fifth}));
}

TEST_F(SmoothVoiceTest, PitchFallsOverAStatementAndRisesAtAQuestion) {
  const std::string words = "AA WW ER1 | YY2 UW2 | GG1 OW IH NG | HH2 OW MM ";
  EXPECT_LT(RiseSemitones(PitchTrack(Render(Codes(words + ".")))), -2.0);
  EXPECT_GT(RiseSemitones(PitchTrack(Render(Codes(words + "?")))), 2.0);
}

// Of a statement's five content words, the first and the last take an accent and not all of
// those between: the plan's pitch has fewer peaks than words, and the last peak lies in the last
// word's stressed vowel. An exclamation of the same words begins higher and moves wider.
TEST_F(SmoothVoiceTest, AccentsTheHeadAndTheNucleusAndRaisesAnExclamation) {
  const std::string words =
      "SH IY | PP EY NN1 TT2 IH DD1 | GG3 RR2 EY | BB2 OW TT2 SS | "
      "PP AA LL IY | KK3 AA NN1 DD2 IY ";
  const TSmoothPlan statement(Codes(words + "."), voice->Rows(), {});
  const TSmoothPlan exclamation(Codes(words + "!"), voice->Rows(), {});
  const TPhrase& phrase = statement.Phrases().at(0);
  std::vector<double> peaks;
  double before = 0.0, now = statement.F0At(phrase.startMs);
  for (double ms = phrase.startMs + 5.0; ms < phrase.endMs; ms += 5.0) {
    const double next = statement.F0At(ms);
    if (now > before && now >= next) peaks.push_back(ms - 5.0);
    before = now;
    now = next;
  }
  int contentWords = 0;
  const TSegment* lastStressed = nullptr;
  for (const TSegment& s : statement.Segments())
    if (s.stressed) {
      ++contentWords;
      lastStressed = &s;
    }
  ASSERT_EQ(contentWords, 5);
  EXPECT_GE(peaks.size(), 2u);
  EXPECT_LT(peaks.size(), 5u);
  ASSERT_FALSE(peaks.empty());
  EXPECT_GE(peaks.back(), lastStressed->startMs);
  EXPECT_LE(peaks.back(), lastStressed->EndMs());

  auto semitones = [](const TSmoothPlan& plan, double ms) {
    return 12.0 * std::log2(plan.F0At(ms) / SmoothSettings::kDefaultPitchHz);
  };
  auto range = [&](const TSmoothPlan& plan) {
    double low = 99.0, high = -99.0;
    for (double ms = phrase.startMs; ms < phrase.endMs; ms += 5.0) {
      low = std::min(low, semitones(plan, ms));
      high = std::max(high, semitones(plan, ms));
    }
    return high - low;
  };
  EXPECT_GT(semitones(exclamation, phrase.startMs), semitones(statement, phrase.startMs) + 1.0);
  EXPECT_GT(range(exclamation), range(statement) + 1.0);
}

// Numbers and amounts reach the voice as the words they are read as, each a word of its own, so
// that their phrase is timed and accented like any other.
TEST_F(SmoothVoiceTest, SpeaksEachWordOfNumbersAndAmounts) {
  struct TCase {
    const char* text;
    int words;
  } cases[] = {
      {"for 4 tickets.", 3},    // for four tickets
      {"It costs $25.50.", 8},  // it costs twenty five dollars and fifty cents
      {"In 1995 we left.", 7},  // in nineteen hundred ninety five we left
  };
  tellora::Translator translator;
  for (const TCase& c : cases) {
    tellora::CodeString codes;
    translator.Translate(c.text, codes);
    const TSmoothPlan plan(codes, voice->Rows(), {});
    int words = 0;
    for (const TSegment& s : plan.Segments()) words = std::max(words, s.word + 1);
    EXPECT_EQ(words, c.words) << c.text;
    EXPECT_EQ(plan.Phrases().size(), 1u) << c.text;
  }
}

// A statement whose last word ends on unstressed syllables falls within the nuclear vowel and
// stays low after it, so that the fall is heard even where what follows is short or voiceless.
TEST_F(SmoothVoiceTest, FallsWithinTheNucleusOfAStatement) {
  const TSmoothPlan plan(Codes("AO AY | BB2 AO* TT2 | FF OW* ER1 | TT2 IH* KK2 AX~ TT1 SS ."),
                         voice->Rows(), {});
  const auto& segments = plan.Segments();
  const auto nucleus = std::find_if(segments.rbegin(), segments.rend(),
                                    [](const TSegment& s) { return s.stressed; });
  ASSERT_NE(nucleus, segments.rend());
  ASSERT_EQ(nucleus->row->name, "IH");
  double peak = 0.0;
  for (double ms = nucleus->startMs - 60.0; ms < nucleus->EndMs(); ms += 2.0)
    peak = std::max(peak, plan.F0At(ms));
  const double atEnd = plan.F0At(nucleus->EndMs());
  EXPECT_LT(12.0 * std::log2(atEnd / peak), -2.0);
  for (const TSegment& s : segments) {
    if (s.startMs > nucleus->EndMs() && s.role == TSegmentRole::Nucleus) {
      EXPECT_LE(plan.F0At(s.EndMs()), atEnd) << s.row->name;
    }
  }
}

// Before a pause the voice dies away rather than stopping on a full-size period: its last 20 ms
// lie well under its level before it began to fade.
TEST_F(SmoothVoiceTest, DiesAwayIntoAPause) {
  TSmoothRendering rendering(*voice, Codes("AX | LL AA MM AA ."));
  std::vector<std::int16_t> pcm(rendering.SampleCount());
  rendering.Render(pcm);
  const double end = rendering.Plan().Phrases().at(0).endMs;
  auto levelDb = [&](double fromMs) {
    double sum = 0.0;
    const size_t from = SampleAt(fromMs), to = SampleAt(fromMs + 20.0);
    for (size_t n = from; n < to; ++n) sum += double(pcm[n]) * pcm[n];
    return 10.0 * std::log10(sum / double(to - from) + 1e-9);
  };
  EXPECT_LT(levelDb(end - 20.0), levelDb(end - 160.0) - 10.0);
}

TEST_F(SmoothVoiceTest, SpeaksAroundTheBasePitch) {
  for (double pitch : {80.0, 200.0}) {
    SmoothSettings settings;
    settings.pitchHz = pitch;
    std::vector<double> voiced;
    for (double f : PitchTrack(Render(Codes(kSentence), settings)))
      if (f > 0.0) voiced.push_back(f);
    std::sort(voiced.begin(), voiced.end());
    EXPECT_NEAR(voiced[voiced.size() / 2], pitch, 0.2 * pitch);
  }
}

const char* const kParagraph =
    "The birch canoe slid on the smooth planks. Glue the sheet to the dark blue background. "
    "It is easy to tell the depth of a well. These days a chicken leg is a rare dish.";

TEST_F(SmoothVoiceTest, SpeaksAtTheRateAskedFor) {
  const std::vector<Code> codes = Translated(kParagraph);
  const double words = 34.0;
  auto minutes = [&](double wpm) {
    SmoothSettings settings;
    settings.rateWpm = wpm;
    return TSmoothRendering(*voice, codes, settings).SampleCount() / kRateHz / 60.0;
  };
  const double atDefault = minutes(SmoothSettings::kDefaultRateWpm);
  EXPECT_GE(words / atDefault, 150.0);
  EXPECT_LE(words / atDefault, 190.0);
  for (double wpm : {SmoothSettings::kMinRateWpm, 120.0, 250.0, SmoothSettings::kMaxRateWpm})
    EXPECT_NEAR(atDefault / minutes(wpm), wpm / SmoothSettings::kDefaultRateWpm,
                0.1 * wpm / SmoothSettings::kDefaultRateWpm)
        << wpm << " words a minute";
}

// The function words are recognised by their codes as the letter rules say them.
TEST(SmoothTablesTest, FunctionWordsAreWrittenAsTheLetterRulesSayThem) {
  for (const TFunctionWord& w : kFunctionWords) {
    std::string names;
    for (const Code& c : Translated(std::string(w.word)))
      if (c.allophone > 4)
        names += (names.empty() ? "" : " ") + std::string(tellora::kAllophoneNames[c.allophone]);
    EXPECT_EQ(names, w.allophones) << w.word;
  }
  for (const TWeakPrefix& p : kWeakPrefixes) {
    std::string names;
    for (const Code& c : Translated(std::string(p.word)))
      if (c.allophone > 4) names += std::string(tellora::kAllophoneNames[c.allophone]) + ' ';
    EXPECT_TRUE(names.starts_with(std::string(p.allophones) + ' ')) << p.word << ": " << names;
  }
  for (int code = 0; code < tellora::kAllophoneCount; ++code)
    EXPECT_EQ(kSmoothAllophones[code].name, tellora::kAllophoneNames[code]);
}

// Stress and accent, estimated from the codes: function words take none; a content word's
// first full vowel does, or the one before "-tion", or "-teen"; not a weak prefix, nor a short
// last syllable.
TEST_F(SmoothVoiceTest, StressesTheFirstFullVowelOfContentWords) {
  struct TCase {
    const char* codes;
    std::vector<bool> stressedVowels;
  } cases[] = {
      {"DH1 IY .", {false}},                                            // the
      {"AX BB2 AW TT2 .", {false, true}},                               // about
      {"IH NN1 FF OR MM EY SH AX NN1 .", {false, false, true, false}},  // information
      {"SS IH TT2 IY .", {true, false}},                                // city
      {"BB2 ER2 CH .", {true}},                                         // birch
      {"FF OR TT2 IY NN1 .", {false, true}},                            // fourteen
      {"FF OR TT2 IY .", {true, false}},                                // forty
      {"TT2 IH KK2 EH TT1 SS .", {true, false}},                        // tickets
      {"HH1 AE BB1 IH TT2 .", {true, false}},                           // habit
      {"AX NN1 DD2 ER2 .", {true, false}},                              // under
      {"KK3 AO MM PP AR ER1 .", {false, true}},                         // compare
      {"RR1 IY MM EY NN1 .", {false, true}},                            // remain
      {"KK3 AX NN1 DD2 IH SH AX NN1 ZZ .", {false, true, false}},       // conditions
  };
  for (const TCase& c : cases) {
    TSmoothPlan plan(Codes(c.codes), voice->Rows(), {});
    std::vector<bool> stressed;
    for (const TSegment& s : plan.Segments())
      if (s.role == TSegmentRole::Nucleus) stressed.push_back(s.stressed);
    EXPECT_EQ(stressed, c.stressedVowels) << c.codes;
  }
}

// Where the pronouncing dictionary gave the stress, the accent follows it: on the stressed vowel
// that an unstressed one follows, else on the first stressed one; a word it stresses nowhere
// is a function word.
TEST_F(SmoothVoiceTest, AccentsTheVowelThatTheDictionaryStresses) {
  struct TCase {
    const char* codes;
    std::vector<bool> stressedVowels;
  } cases[] = {
      {"HH1 OW~ TT2 EH* LL .", {false, true}},                                   // hotel
      {"KK3 AA* NN1 VV ER1~ SS EY* SH AX~ NN1 .", {false, false, true, false}},  // conversation
      {"AR* DD2 VV AR* KK2 .", {true, false}},                                   // aardvark
      {"FF RR2 AX~ MM .", {false}},                                              // from
  };
  for (const TCase& c : cases) {
    TSmoothPlan plan(Codes(c.codes), voice->Rows(), {});
    std::vector<bool> stressed;
    for (const TSegment& s : plan.Segments())
      if (s.role == TSegmentRole::Nucleus) stressed.push_back(s.stressed);
    EXPECT_EQ(stressed, c.stressedVowels) << c.codes;
  }
}

// The letter rules write the r of "red" and "rose" as the r-vowel ER1; before a vowel it is the
// consonant r, as long as when it is written so.
TEST_F(SmoothVoiceTest, TimesAnRVowelBeforeAVowelAsTheConsonant) {
  auto firstMs = [](const char* codes) {
    return TSmoothPlan(Codes(codes), voice->Rows(), {}).Segments().front().durationMs;
  };
  EXPECT_DOUBLE_EQ(firstMs("ER1 EH DD1 ."), firstMs("RR2 EH DD1 ."));
  EXPECT_LT(firstMs("ER1 OW ZZ ."), 100.0);
}

TEST_F(SmoothVoiceTest, SaysAVowelBeforeAnEndingRVowelAsTheChipsRColouredVowel) {
  struct Case {
    const char* codes;
    const char* vowelSaidAs;
  };
  for (const Case& c : {Case{"KK1 AE ER1 DD1 .", "AR"}, Case{"KK1 EY ER1 .", "XR"},
                        Case{"NN1 IY ER1 .", "YR"}, Case{"PP EY ER1 EH NN1 TT2 .", "EY"},
                        Case{"KK1 AE TT2 .", "AE"}, Case{"KK1 OR NN1 .", "OR"}}) {
    const std::vector<TSegment> segments =
        TSmoothPlan(Codes(c.codes), voice->Rows(), {}).Segments();
    EXPECT_EQ(segments[1].row->name, c.vowelSaidAs) << c.codes;
  }
}

}  // namespace
