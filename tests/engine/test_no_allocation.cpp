// Translation must not allocate: every allocation of the process is counted while it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sp0256emulator.h"

// The C library's own entry points. The replacements below forward to them, because calling malloc
// from inside malloc would recurse without end.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {
// Off except while AllocationsOf runs its function, so that what the test framework allocates is
// not counted. Atomic, since the replaced functions serve every thread of the process.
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
// Not counted, since only obtaining memory matters here. It must pair with __libc_malloc, where
// the blocks come from.
extern "C" void free(void* p) { __libc_free(p); }

// Goes to __libc_malloc directly: through malloc one new would count twice. A size of 0 is raised
// to 1, because operator new must return a non-null pointer or throw.
void* operator new(std::size_t size) {
  Count();
  if (void* p = __libc_malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }

namespace {

TEST(Translate, AllocatesNothing) {
  const char* const texts[] = {
      "Hello, world. Dr. Smith paid $1,000.50 on the 21st of May, 2024 -- at 5AM!",
      "A word of many letters: supercalifragilisticexpialidocious-antidisestablishmentarianism",
      "Symbols %&#@ and bytes \xE9\xA0\xFF\x01 and\nline\nfeeds; 4294967296 and 3.14.",
      "MP3 X-RAY O'CLOCK don't John's it's PhD. Mrs. Mr. 11TH 12ND 1STS $0.99 $3.5",
  };
  tellora::TSP0256Emulator engine;
  engine.Translate("warm up");

  // The counter does see allocations, of C and of C++.
  gCounting = true;
  std::free(std::malloc(16));
  delete new int(1);
  gCounting = false;
  ASSERT_EQ(gAllocations.load(), 2);

  gAllocations = 0;
  gCounting = true;
  for (const char* text : texts) engine.Translate(text);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
