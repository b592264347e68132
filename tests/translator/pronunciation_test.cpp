// Pronouncing by the dictionary and by the user's words: the phones' allophones, the dictionary
// file and its readings, the words file and its faults, and what the translator makes of them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "speech/allophones.h"
#include "tellora/pronunciation.hpp"
#include "tellora/translator.hpp"
#include "translator/phone_mapping.h"

namespace tellora {
namespace {

std::string Names(const TMappedCode* codes, std::size_t count) {
  std::string names;
  for (std::size_t i = 0; i < count; ++i)
    names += (i > 0 ? " " : "") + std::string(kAllophoneNames[codes[i].allophone]);
  return names;
}

std::string MappedNames(std::string_view phones) {
  TMappedCode codes[kMostMappedCodes];
  return Names(codes, MapPhones(phones, codes));
}

// The variants of the data sheet's usage notes, chosen by what follows and by the place in the
// word.
TEST(PhoneMapping, ChoosesTheVariantThatThePlaceInTheWordAsksFor) {
  const struct {
    const char* phones;
    const char* allophones;
  } cases[] = {
      // k: before front vowels, before back vowels, at the end of a syllable; clusters
      {"K AE1 T", "KK1 AE TT2"},
      {"K UW1 L", "KK3 UW2 LL"},
      {"T AE1 S K", "TT2 AE SS KK2"},
      {"AE1 K T ER0", "AE KK2 TT2 ER1"},
      {"K W IH1 K", "KK3 WW IH KK2"},
      {"K Y UW1 T", "KK1 YY1 UW1 TT2"},
      {"K L AW1 N", "KK1 LL AW NN1"},
      {"K R OW1", "KK3 RR2 OW"},
      // g: high front, high back, low and final; gl and gr
      {"G IH1 V", "GG1 IH VV"},
      {"G UH1 D", "GG2 UH DD1"},
      {"G AA1 T", "GG3 AA TT2"},
      {"D AO1 G", "DD2 AO GG3"},
      {"G R IY1 N", "GG2 RR2 IY NN1"},
      // b: first before a vowel, else the other
      {"B IY1 T", "BB2 IY TT2"},
      {"R IH1 B", "RR1 IH BB1"},
      {"B L IY1 D", "BB1 LL IY DD1"},
      {"AX0 B AW1 T", "AX BB1 AW TT2"},
      // d: final, also before the s of a final cluster; initial and in clusters
      {"D UW1", "DD2 UW2"},
      {"HH AE1 N D Z", "HH1 AE NN1 DD1 ZZ"},
      {"D R EY1 N", "DD2 RR2 EY NN1"},
      // t: before a final s, else the other
      {"P AA1 R T S", "PP AR TT1 SS"},
      {"T EH1 S T", "TT2 EH SS TT2"},
      // n and h: before back vowels, else the front ones
      {"N OW1", "NN2 OW"},
      {"N IY1", "NN1 IY"},
      {"HH OW1", "HH2 OW"},
      {"HH IY1", "HH1 IY"},
      {"HH W AY1 T", "WH AY TT2"},
      // r: first, after a consonant, between vowels; after a vowel it colours it; the r-vowel
      // before a vowel is a schwa, or the stressed r-vowel, and the r of the next syllable
      {"R EH1 D", "RR1 EH DD1"},
      {"B R AW1 N", "BB1 RR2 AW NN1"},
      {"V EH1 R IY0", "VV EH RR2 IY"},
      {"ER0 AW1 N D", "AX RR2 AW NN1 DD1"},
      {"EH1 V ER0 IY0", "EH VV AX RR2 IY"},
      {"HH ER1 IY0", "HH1 ER2 RR2 IY"},
      {"F AA1 R M", "FF AR MM"},
      {"S T AO1 R", "SS TT2 OR"},
      {"K L IH1 R", "KK1 LL YR"},
      {"HH EH1 R", "HH1 XR"},
      {"F AY1 ER0", "FF AY ER1"},
      {"P UH1 R", "PP UH ER1"},
      // y, th, the r-vowels, the syllabic l
      {"Y EH1 S", "YY2 EH SS"},
      {"DH IH1 S", "DH1 IH SS"},
      {"B EY1 DH IH0 NG", "BB2 EY DH2 IH NG"},
      {"B ER1 D", "BB2 ER2 DD1"},
      {"L EH1 T ER0", "LL EH TT2 ER1"},
      {"S AE1 D AX0 L", "SS AE DD2 EL"},
      {"T EY1 B AX0 L Z", "TT2 EY BB1 EL ZZ"},
      {"D AH1 L", "DD2 AX LL"},
      // without stress, as the later dictionary writes its words
      {"B ER D", "BB2 ER2 DD1"},
      {"L IH T AH L", "LL IH TT2 EL"},
  };
  for (const auto& c : cases) EXPECT_EQ(MappedNames(c.phones), c.allophones) << c.phones;
}

TEST(PhoneMapping, GivesEachVowelItsStressAndConsonantsNone) {
  TMappedCode codes[kMostMappedCodes];
  const std::size_t count = MapPhones("HH OW0 T EH1 L F AA1 R M S AE1 D AX0 L", codes);
  std::vector<Stress> stress;
  for (std::size_t i = 0; i < count; ++i) stress.push_back(codes[i].stress);
  const Stress u = Stress::Unknown, o = Stress::Unstressed, s = Stress::Stressed;
  EXPECT_EQ(stress, (std::vector<Stress>{u, o, u, s, u, u, s, u, u, s, u, o}));
  ASSERT_EQ(MapPhones("D EH B IY AH N", codes), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(codes[i].stress, Stress::Unknown);
}

std::shared_ptr<const PronouncingDictionary> Dictionary() {
  static const auto dictionary = PronouncingDictionary::Load(TELLORA_SOURCE_DICTIONARY);
  return dictionary;
}

// Every reading of the dictionary is CMU phones that the mapping knows, stress only on vowels.
TEST(Dictionary, EveryReadingIsPhonesOfTheMapping) {
  const std::set<std::string> vowels = {"AA", "AE", "AH", "AO", "AW", "AX", "AY", "EH",
                                        "ER", "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
  const std::set<std::string> consonants = {"B",  "CH", "D",  "DH", "F",  "G", "HH", "JH",
                                            "K",  "L",  "M",  "N",  "NG", "P", "R",  "S",
                                            "SH", "T",  "TH", "V",  "W",  "Y", "Z",  "ZH"};
  std::ifstream file(TELLORA_SOURCE_DICTIONARY);
  std::string line;
  int words = 0;
  while (std::getline(file, line)) {
    if (line[0] == '#') continue;
    ++words;
    std::istringstream fields(line);
    std::string word, phone;
    fields >> word;
    int phones = 0;
    while (fields >> phone) {
      if (phone == "|N" || phone == "|V") continue;
      ++phones;
      const char last = phone.back();
      const bool marked = last == '0' || last == '1';
      const std::string bare = marked ? phone.substr(0, phone.size() - 1) : phone;
      EXPECT_TRUE(marked ? vowels.count(bare) : vowels.count(bare) || consonants.count(bare))
          << word << ": " << phone;
    }
    EXPECT_LE(phones, static_cast<int>(kMostPhones)) << word;
    ASSERT_TRUE(Dictionary()->Find(word)) << word;
  }
  EXPECT_GT(words, 120000);
}

TEST(Dictionary, GivesAWordsReadingsAndNothingForAWordItLacks) {
  const PronouncingDictionary dictionary(
      "# a heading\n"
      "'TIS T IH1 Z\n"
      "LIVE L IH1 V |N L AY1 V\n"
      "WIND W IH1 N D |V W AY1 N D\n"
      "ZYX Z IH K S");  // the last line without its line feed
  const auto wind = dictionary.Find("WIND");
  ASSERT_TRUE(wind);
  EXPECT_EQ(wind->usual, "W IH1 N D");
  EXPECT_EQ(wind->afterNounCue, "");
  EXPECT_EQ(wind->afterVerbCue, "W AY1 N D");
  EXPECT_EQ(dictionary.Find("LIVE")->afterNounCue, "L AY1 V");
  EXPECT_EQ(dictionary.Find("'TIS")->usual, "T IH1 Z");
  EXPECT_EQ(dictionary.Find("ZYX")->usual, "Z IH K S");
  for (const char* missing : {"", "A", "LIV", "LIVES", "WINDS", "ZZZ", "wind", "'"})
    EXPECT_FALSE(dictionary.Find(missing)) << missing;
}

TEST(Dictionary, RefusesAFileThatIsNoDictionary) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no heading line"},
      {"WIND W IH1 N D\n", "no heading line"},
      {"# h\nWIND W IH1 N D\nLIVE L IH1 V\n", "line 3 is out of order"},
      {"# h\nWIND W IH1 N D\nWIND W AY1 N D\n", "line 3 is out of order"},
      {"# h\n# h\nWIND\n", "line 3 is not a word and its phones"},
      {"# h\nwind W IH1 N D\n", "line 2 is not a word and its phones"},
      {"# h\nWIND W IH1 N D\n\n", "line 3 is not a word and its phones"},
  };
  for (const auto& c : cases) {
    try {
      PronouncingDictionary dictionary{std::string(c.text)};
      ADD_FAILURE() << c.text << " was taken";
    } catch (const PronunciationError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.text << ": " << error.what();
    }
  }
  try {
    PronouncingDictionary::Load("/nonexistent/cmudict.txt");
    ADD_FAILURE() << "a missing file was taken";
  } catch (const PronunciationError& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/cmudict.txt"), std::string::npos);
  }
}

// The names of the codes of a text, with "|" for the word-end pause.
std::string Said(Translator& translator, std::string_view text) {
  CodeString codes;
  translator.Translate(text, codes);
  std::string names;
  for (std::size_t i = 0; i < codes.Size(); ++i) {
    const bool wordEnd = codes[i].allophone == 3 && i + 1 < codes.Size() &&
                         codes[i + 1].allophone == 2 && codes[i].pause == 0;
    names += names.empty() ? "" : " ";
    names += wordEnd ? "|" : kAllophoneNames[codes[i].allophone];
    if (wordEnd) ++i;
  }
  return names;
}

Translator ByDictionary() {
  Translator translator;
  translator.SetPronunciation(Pronunciation::Dictionary, Dictionary());
  return translator;
}

TEST(DictionaryPronunciation, SaysTheDictionarysWordsAndTheRestByTheRules) {
  Translator translator = ByDictionary();
  Translator rules;
  EXPECT_EQ(Said(translator, "the wind"), "DH1 IY | WW IH NN1 DD1 |");
  EXPECT_EQ(Said(rules, "the wind"), "DH1 IY | WW AY NN1 DD1 |");
  // A word it lacks is read by the rules, and so is a word too long for one piece.
  EXPECT_EQ(Said(translator, "the frobnitzklaven"), "DH1 IY | " + Said(rules, "frobnitzklaven"));
  const std::string longWord(130, 'a');
  EXPECT_EQ(Said(translator, longWord), Said(rules, longWord));
  // Also before a full stop, where titles are looked for first: its last piece is a word.
  const std::string longWordThenStop = std::string(126, 'b') + "wind.";
  EXPECT_EQ(Said(translator, longWordThenStop), Said(rules, longWordThenStop));
  // Titles are expanded first; letters alone are still named, and words that run into digits
  // spelled.
  EXPECT_EQ(Said(translator, "Dr. No"), "DD2 AA KK2 TT2 ER1 | NN2 OW |");
  EXPECT_EQ(Said(translator, "b"), Said(rules, "b"));
  EXPECT_EQ(Said(translator, "MP3"), Said(rules, "MP3"));
  EXPECT_EQ(std::string(PronunciationName(translator.GetPronunciation())), "dictionary");
  translator.SetPronunciation(Pronunciation::Rules);
  EXPECT_EQ(Said(translator, "the wind"), Said(rules, "the wind"));
  EXPECT_EQ(std::string(PronunciationName(translator.GetPronunciation())), "rules");
  // The words that the rules read before, and keep, are read by the dictionary again.
  translator.SetPronunciation(Pronunciation::Dictionary, Dictionary());
  EXPECT_EQ(Said(translator, "the wind"), "DH1 IY | WW IH NN1 DD1 |");
}

TEST(DictionaryPronunciation, TakesTheReadingThatTheWordBeforeAsksFor) {
  Translator translator = ByDictionary();
  const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"wind", "WW IH NN1 DD1 |"},
      {"to wind", "TT2 UW2 | WW AY NN1 DD1 |"},
      {"they wind", "DH1 EY | WW AY NN1 DD1 |"},
      {"live", "LL IH VV |"},
      {"a live", "EY | LL AY VV |"},
      {"they, live", "DH1 EY | PA5 LL IH VV |"},  // punctuation ends what "they" asks for
      {"they 2 live", "DH1 EY | TT2 UW2 LL IH VV |"},
  };
  for (const auto& c : cases) EXPECT_EQ(Said(translator, c.text), c.said) << c.text;
}

TEST(DictionaryPronunciation, NotesWordsPausesAndTheStressOfVowels) {
  Translator translator = ByDictionary();
  CodeString codes;
  translator.Translate("Hotel, the", codes);
  std::vector<std::pair<bool, Stress>> notes;
  for (const Code& code : codes) notes.emplace_back(code.wordStart, code.stress);
  const Stress u = Stress::Unknown, o = Stress::Unstressed, s = Stress::Stressed;
  // HH1 OW TT2 EH LL PA4 PA3 PA5, DH1 IY PA4 PA3: "the" is a function word, stressed nowhere.
  const std::vector<std::pair<bool, Stress>> expected = {
      {true, u},  {false, o}, {false, u}, {false, s}, {false, u}, {false, u},
      {false, u}, {false, u}, {true, u},  {false, o}, {false, u}, {false, u}};
  EXPECT_EQ(notes, expected);
  EXPECT_EQ(codes[7].pause, ',');
}

UserWords Words(const std::string& text, std::vector<UserWordsProblem>& problems) {
  return UserWords::Parse(text, "words.txt", problems);
}

TEST(UserWords, SkipsEachLineItCannotReadAndSaysWhy) {
  std::vector<UserWordsProblem> problems;
  const UserWords words = Words(
      "# my words\n"
      "tellora  TT2 EH LL OR AX\n"
      "\n"
      "Nabla NN1 AE BB1 LL AX  # a comment after the codes\n"
      "x-ray EH KK2 SS RR1 EY\n"
      "lonely\n"
      "zorp ZZ OR PP9\n"
      "TELLORA TT2 EH LL OR AX AX\n"
      "hex 0x1B 0x07 0x2D\n"
      "gulp GG2 AX LL 64\n",
      problems);
  EXPECT_EQ(words.Size(), 3u);
  ASSERT_NE(words.Find("TELLORA"), nullptr);
  EXPECT_EQ(words.Find("TELLORA")->codes.size(), 5u);  // the first line of a word stands
  EXPECT_EQ(words.Find("TELLORA")->origin, "words.txt:2");
  EXPECT_EQ(words.Find("HEX")->codes.size(), 3u);
  EXPECT_EQ(words.Find("tellora"), nullptr);  // words are found in upper case
  const std::vector<std::pair<int, std::string>> expected = {
      {5, "\"x-ray\" is not a word: a word is letters and apostrophes"},
      {6, "\"lonely\" has no allophones after it"},
      {7, "\"zorp\" has unknown allophone \"PP9\" (nearest: PP)"},
      {8, "\"TELLORA\" is given already on line 2"},
      {10, "\"gulp\" has \"64\" is not an allophone code (0 to 63, or 0x00 to 0x3F)"},
  };
  std::vector<std::pair<int, std::string>> told;
  for (const UserWordsProblem& p : problems) told.emplace_back(p.line, p.message);
  EXPECT_EQ(told, expected);
}

TEST(UserWords, AreSaidBeforeTheDictionaryAndTheRules) {
  std::vector<UserWordsProblem> problems;
  auto words = std::make_shared<UserWords>(Words("wind WW IH NN1 DD2 EH\nb BB2 EY\n", problems));
  auto more = UserWords::Parse("wind PA1\nzorp ZZ OR PP\n", "more.txt", problems);
  words->Add(more);  // takes only the words it lacks
  EXPECT_EQ(words->Find("WIND")->origin, "words.txt:1");
  EXPECT_NE(words->Find("ZORP"), nullptr);
  for (const Pronunciation how : {Pronunciation::Rules, Pronunciation::Dictionary}) {
    Translator translator;
    translator.SetPronunciation(how, how == Pronunciation::Dictionary ? Dictionary() : nullptr);
    translator.SetUserWords(words);
    EXPECT_EQ(Said(translator, "Wind b, zorp."),
              "WW IH NN1 DD2 EH | BB2 EY | PA5 ZZ OR PP | PA5 PA5 PA4");
  }
}

TEST(Trace, SaysWhereEachWordsPronunciationComesFrom) {
  std::vector<UserWordsProblem> problems;
  test::TRecordingSink sink;
  Translator translator(&sink);
  translator.SetPronunciation(Pronunciation::Dictionary, Dictionary());
  translator.SetUserWords(
      std::make_shared<UserWords>(Words("tellora TT2 EH LL OR AX\n", problems)));
  translator.SetRuleTrace(true);
  CodeString codes;
  translator.Translate("Tellora, the zqx", codes);
  std::vector<std::string> sources;
  for (const auto& [kind, line] : sink.lines)
    if (kind == DiagnosticKind::WordSource) sources.push_back(line);
  EXPECT_EQ(sources, (std::vector<std::string>{"TELLORA: user word, words.txt:1",
                                               "THE: dictionary, DH IY0", "ZQX: letter rules"}));
}

}  // namespace
}  // namespace tellora
