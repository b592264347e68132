// Translation must not allocate: every allocation of the process is counted while it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "sp0256emulator.h"
#include "tellora/translator.hpp"

// These are glibc's own entry points. The replacements below forward to them, since calling
// std::malloc from the replaced malloc would recurse without end.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {
// Both are atomic because malloc may be called from any thread. They are constant-initialized, so
// they are valid even for allocations made before dynamic initialization starts.
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};

void Count() {
  if (gCounting) ++gAllocations;
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
  Count();
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
  Count();
  return __libc_realloc(p, size);
}
extern "C" void free(void* p) { __libc_free(p); }

// Goes straight to __libc_malloc rather than through malloc, so that one new counts once and not
// twice. A size of 0 becomes 1 because operator new must not return null. The default new[] ends
// up here too, so arrays are counted as well.
void* operator new(std::size_t size) {
  Count();
  if (void* p = __libc_malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory from the operator new above came from __libc_malloc, so both forms of delete must give it
// back to __libc_free. Releases are not counted.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }

namespace {

// clang-format off
const char* const kTexts[] = {
    "Hello, world. Dr. Smith paid $1,000.50 on the 21st of May, 2024 -- at 5AM!",
    "A word of many letters: supercalifragilisticexpialidocious-antidisestablishmentarianism",
    "Symbols %&#@ and bytes \xE9\xA0\xFF\x01 and\nline\nfeeds; 4294967296 and 3.14.",
    "MP3 X-RAY O'CLOCK don't John's it's PhD. Mrs. Mr. 11TH 12ND 1STS $0.99 $3.5",
    "The words met again are said as they were: the cat, the dog, the cat and the dog.",
    "UTF-8 caf\xC3\xA9 \xE2\x82\xAC and a text too long for the code string: %%%%%%%%%%%%%%%%%%%%%%%%"
    "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%",
};
// clang-format on

// Allocations made while fn runs.
template <typename Fn>
int AllocationsOf(Fn fn) {
  // The count is reset before counting is switched on and read after it is switched off, so only
  // what fn does is included.
  gAllocations = 0;
  gCounting = true;
  fn();
  gCounting = false;
  return gAllocations.load();
}

// Checks the counter itself, for without it a count of 0 would prove nothing. The malloc makes 1
// and the new makes 2; the two releases add nothing.
TEST(Translate, TheCounterSeesAllocationsOfCAndCpp) {
  EXPECT_EQ(AllocationsOf([] {
              std::free(std::malloc(16));
              delete new int(1);
            }),
            2);
}

TEST(Translate, AllocatesNothing) {
  tellora::TSP0256Emulator engine;
  // Run outside the count, so that anything set up by a first translation is not charged to the
  // measured ones.
  engine.Translate("warm up");
  // Capturing allocates, so it begins before the count and is read back after it.
  testing::internal::CaptureStderr();  // the diagnostics of the long text
  EXPECT_EQ(AllocationsOf([&] {
              for (const char* text : kTexts) engine.Translate(text);
            }),
            0);
  testing::internal::GetCapturedStderr();
}

// A sink that keeps nothing, as one that must not allocate would.
class TCountingSink final : public tellora::DiagnosticSink {
 public:
  int lines = 0;
  // Keeping the lines would allocate inside the counted region and fail the test through the
  // sink's own doing.
  void Report(tellora::DiagnosticKind, std::string_view) override { ++lines; }
};

TEST(Translate, AllocatesNothingThroughThePublicApiWithDiagnosticsAndTrace) {
  TCountingSink sink;
  tellora::Translator translator(&sink);
  tellora::CodeString codes;
  translator.Translate("warm up", codes);
  // Two trace settings by three encodings give six measured runs, which all reuse the same
  // translator and code string.
  for (const bool trace : {false, true}) {
    translator.SetRuleTrace(trace);
    for (const auto encoding : {tellora::TextEncoding::Detect, tellora::TextEncoding::Utf8,
                                tellora::TextEncoding::Latin1}) {
      EXPECT_EQ(AllocationsOf([&] {
                  for (const char* text : kTexts) translator.Translate(text, codes, encoding);
                }),
                0);
    }
  }
  // Shows that the reporting paths really ran; a translator that reported nothing would also
  // allocate nothing.
  EXPECT_GT(sink.lines, 100);  // the code string overflowed, and the trace wrote every rule
}

// Looking words up in the dictionary and among the user's words allocates nothing either.
TEST(Translate, AllocatesNothingWithTheDictionaryAndTheUsersWords) {
  std::vector<tellora::UserWordsProblem> problems;
  // Parsing the words and loading the dictionary may allocate, so both are finished before
  // anything is counted.
  auto words = std::make_shared<tellora::UserWords>(
      tellora::UserWords::Parse("tellora TT2 EH LL OR AX\nhello HH1 AX LL OW\n", "w", problems));
  TCountingSink sink;
  tellora::Translator translator(&sink);
  translator.SetPronunciation(tellora::Pronunciation::Dictionary,
                              tellora::PronouncingDictionary::Load(TELLORA_SOURCE_DICTIONARY));
  translator.SetUserWords(words);
  tellora::CodeString codes;
  translator.Translate("warm up", codes);
  for (const bool trace : {false, true}) {
    translator.SetRuleTrace(trace);
    EXPECT_EQ(AllocationsOf([&] {
                for (const char* text : kTexts) translator.Translate(text, codes);
                // Reaches a user word, and words whose dictionary reading depends on the word
                // before: "to wind" against "the wind", "they live" against "a live".
                translator.Translate("Tellora said: to wind the wind, they live a live life.",
                                     codes);
              }),
              0);
  }
}

}  // namespace
