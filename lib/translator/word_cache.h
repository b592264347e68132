#pragma once
// What the translator found out about recent words: the letter rules' codes of a framed word
// (the rules look only inside it, so it gives the same codes wherever it stands), or what the
// pronouncing dictionary holds for a word. A word met again is said from here.
// A cache has a fixed number of places, one per word, found by a hash of the word; a new word
// takes the place of the one there. Nothing is allocated after construction, and the places are
// zeroed by the system as they are first used, so that a translator that says a few words does not
// pay for all of them when it starts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

namespace tellora {

template <typename TValue>
class TWordCache {
  static_assert(std::is_trivially_copyable_v<TValue>, "kept as bytes in zeroed places");

 public:
  // Words longer than this are not kept: they are rare.
  static constexpr std::size_t kLongestWord = 30;
  static constexpr std::size_t kPlaces = 2048;

  TWordCache() : FPlaces(static_cast<TPlace*>(std::calloc(kPlaces, sizeof(TPlace)))) {
    if (!FPlaces) throw std::bad_alloc();
  }

  // What is kept for a word, or nullptr.
  const TValue* Find(std::string_view word) const {
    const TPlace& place = FPlaces[PlaceOf(word)];
    if (place.wordLength == 0 || word.size() != place.wordLength ||
        std::memcmp(word.data(), place.word, word.size()) != 0)
      return nullptr;
    return &place.value;
  }

  void Keep(std::string_view word, const TValue& value) {
    if (word.empty() || word.size() > kLongestWord) return;
    TPlace& place = FPlaces[PlaceOf(word)];
    place.wordLength = static_cast<std::uint8_t>(word.size());
    std::memcpy(place.word, word.data(), word.size());
    place.value = value;
    FKeepsAny = true;
  }

  void Clear() {
    if (!FKeepsAny) return;  // its places have not been touched
    for (std::size_t i = 0; i < kPlaces; ++i) FPlaces[i].wordLength = 0;
    FKeepsAny = false;
  }

 private:
  struct TPlace {
    std::uint8_t wordLength;  // 0: empty
    char word[kLongestWord];
    TValue value;
  };
  struct TFree {
    void operator()(TPlace* places) const { std::free(places); }
  };
  std::unique_ptr<TPlace[], TFree> FPlaces;
  bool FKeepsAny = false;

  // FNV-1a.
  static std::size_t PlaceOf(std::string_view word) {
    std::uint32_t hash = 2166136261u;
    for (const char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash % kPlaces;
  }
};

// The codes the letter rules give a framed word; longer runs are not kept.
struct TRuleCodes {
  static constexpr std::size_t kMostCodes = 32;
  std::uint8_t count;
  std::uint8_t codes[kMostCodes];
};

}  // namespace tellora
