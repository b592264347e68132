#pragma once
// The letter rules' codes of recent words. The rules look only inside a framed word, so a word
// gives the same codes wherever it stands: a word met again is said from here, without the rules.
// The cache has a fixed number of places, one per word, found by a hash of the word; a new word
// takes the place of the one there. Nothing is allocated after construction, and the places are
// zeroed by the system as they are first used, so that a translator that says a few words does not
// pay for all of them when it starts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>

namespace tellora {

class TWordCache {
 public:
  // Framed words and code runs longer than these are not kept: they are rare.
  static constexpr std::size_t kLongestWord = 30, kMostCodes = 32;
  static constexpr std::size_t kPlaces = 2048;

  TWordCache() : FPlaces(static_cast<TPlace*>(std::calloc(kPlaces, sizeof(TPlace)))) {
    if (!FPlaces) throw std::bad_alloc();
  }

  // The codes kept for a framed word, if any.
  std::optional<std::span<const std::uint8_t>> Find(std::string_view word) const {
    const TPlace& place = FPlaces[PlaceOf(word)];
    if (place.wordLength == 0 || word.size() != place.wordLength ||
        std::memcmp(word.data(), place.word, word.size()) != 0)
      return std::nullopt;
    return std::span<const std::uint8_t>(place.codes, place.codeCount);
  }

  void Keep(std::string_view word, std::span<const std::uint8_t> codes) {
    if (word.empty() || word.size() > kLongestWord || codes.size() > kMostCodes) return;
    TPlace& place = FPlaces[PlaceOf(word)];
    place.wordLength = static_cast<std::uint8_t>(word.size());
    std::memcpy(place.word, word.data(), word.size());
    place.codeCount = static_cast<std::uint8_t>(codes.size());
    std::memcpy(place.codes, codes.data(), codes.size());
  }

 private:
  struct TPlace {
    std::uint8_t wordLength;  // 0: empty
    std::uint8_t codeCount;
    char word[kLongestWord];
    std::uint8_t codes[kMostCodes];
  };
  struct TFree {
    void operator()(TPlace* places) const { std::free(places); }
  };
  std::unique_ptr<TPlace[], TFree> FPlaces;

  // FNV-1a.
  static std::size_t PlaceOf(std::string_view word) {
    std::uint32_t hash = 2166136261u;
    for (const char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash % kPlaces;
  }
};

}  // namespace tellora
