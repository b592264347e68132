/*
 * Turns text into allophone codes and the codes into sound. Translated codes land in FCodes, and
 * StoreCodeBytes then mirrors them into FCodeBytes, so every method here that changes FCodes must
 * call it before returning. For playing, CodesOf turns a byte string back into codes, FVoice
 * starts a rendering of them and FPlayer plays it. FVoice is never null, as a silent voice stands
 * in, but FPlayer is null without an output, and the playing methods then do nothing.
 */
#include "sp0256emulator.h"

#include "tellora/allophones.hpp"

namespace tellora {

namespace {

std::shared_ptr<const Voice> SilentVoice() {
  // Made on first use and shared by the engines that have no voice of their own.
  static const auto silent = std::make_shared<const SampleVoice>();
  return silent;
}

// Bytes hold code + 1, so 1 to 64 stand for codes 0 to 63, and 0 is left to end the string.
bool IsCodeByte(unsigned char byte) { return byte >= 1 && byte <= kAllophoneCount; }

}  // namespace

TSP0256Emulator::TSP0256Emulator(std::shared_ptr<const Voice> voice, AudioOutput* output)
    : FVoice(voice ? std::move(voice) : SilentVoice()),
      FPlayer(output != nullptr ? std::make_unique<Player>(*output) : nullptr) {}

TSP0256Emulator::~TSP0256Emulator() = default;

void TSP0256Emulator::StoreCodeBytes() {
  std::size_t i = 0;
  // Code 0 is stored as 1, or it would end the string early. The array has one byte more than the
  // CodeString holds, for the NUL.
  for (const Code& code : FCodes) FCodeBytes[i++] = static_cast<unsigned char>(code.allophone + 1);
  FCodeBytes[i] = 0;
}

void TSP0256Emulator::SetPronunciation(Pronunciation how) {
  // Installed() is evaluated first, so if it throws, the translator keeps its dictionary.
  FTranslator.SetDictionary(how == Pronunciation::Dictionary ? PronouncingDictionary::Installed()
                                                             : nullptr);
}

void TSP0256Emulator::PronounceAlike(Translator& translator) const {
  const std::shared_ptr<const PronouncingDictionary>& dictionary = FTranslator.SharedDictionary();
  translator.SetPronunciation(dictionary ? Pronunciation::Dictionary : Pronunciation::Rules,
                              dictionary);
  translator.SetUserWords(FTranslator.SharedUserWords());
}

void TSP0256Emulator::Translate(const char* text, TextEncoding encoding) {
  FTranslator.Translate(text, FCodes, encoding);
  StoreCodeBytes();
}

void TSP0256Emulator::AddNotation(const char* notation) {
  FTranslator.AddNotation(notation, FCodes);
  StoreCodeBytes();
}

void TSP0256Emulator::WordToNotation(const char* word) {
  FTranslator.WordToNotation(word, FCodes);
  StoreCodeBytes();
}

int TSP0256Emulator::MatchRuleList(const char* text, int pos, const TRule* list) {
  const int next = FTranslator.MatchRuleList(text, pos, list, FCodes);
  StoreCodeBytes();
  return next;
}

std::vector<Code> TSP0256Emulator::CodesOf(const unsigned char* codes) const {
  // Compares addresses, not contents: only the pointer from GetCodes() brings word starts and
  // pauses along. A copy of the same bytes gives bare codes.
  if (codes == FCodeBytes) return {FCodes.begin(), FCodes.end()};
  std::vector<Code> list;
  for (const unsigned char* p = codes; *p != 0; ++p) {
    if (IsCodeByte(*p))
      list.push_back({static_cast<std::uint8_t>(*p - 1)});  // others are passed over
  }
  return list;
}

void TSP0256Emulator::PlayCodes(const std::vector<Code>& codes) {
  // An empty list does not reach the player, so it does not cut short what is playing.
  if (FPlayer && !codes.empty()) FPlayer->Play(FVoice->Start(codes));
}

void TSP0256Emulator::StartPlaying(std::unique_ptr<Rendering> rendering) {
  if (FPlayer) FPlayer->Play(std::move(rendering));
}

void TSP0256Emulator::StartSpeaking(const unsigned char* codes) { PlayCodes(CodesOf(codes)); }

void TSP0256Emulator::SetVoice(std::shared_ptr<const Voice> voice) {
  FVoice = voice ? std::move(voice) : SilentVoice();
}

void TSP0256Emulator::StartTestPhonemes() { StartPlaying(RenderTestPhonemes(*FVoice)); }

bool TSP0256Emulator::Playing() const { return FPlayer && FPlayer->Playing(); }

void TSP0256Emulator::Wait() {
  if (FPlayer) FPlayer->Wait();
}

void TSP0256Emulator::Speak(const unsigned char* codes) {
  StartSpeaking(codes);
  Wait();
}

void TSP0256Emulator::TestPhonemes() {
  StartTestPhonemes();
  Wait();
}

void TSP0256Emulator::Stop() {
  if (FPlayer) FPlayer->Stop();
}

std::error_code TSP0256Emulator::RenderWav(const char* path, const unsigned char* codes,
                                           const RenderProgress& progress) {
  return WriteWavFile(path, *FVoice, CodesOf(codes), progress);
}

std::string HexList(const unsigned char* codes) {
  std::vector<Code> list;
  for (const unsigned char* p = codes; *p != 0; ++p)
    list.push_back({static_cast<std::uint8_t>(*p - 1)});
  return HexList(list);
}

}  // namespace tellora
