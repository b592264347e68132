#pragma once
// Checks shared by the engine's fuzzers: the code string's invariants, and a capture of what the
// engine writes to stderr so that every line can be held against the engine's own formats.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tellora::fuzz {

// Every diagnostic line the engine may write; %s is any text, %c one byte, %d a number.
inline constexpr std::string_view kUnknownTokenFormat =
    "Phoneme \"%s\" in string \"%s\" not in allophone table!";
inline constexpr std::string_view kCodeStringFullFormat =
    "Code string full: codes after the first %d are dropped.";
// clang-format off
inline constexpr std::string_view kTranslatorDiagnostics[] = {
    kUnknownTokenFormat,
    "Error: Can't find rule for: '%c' in \"%s\"",
    "Bad char in left rule: '%c'",
    "Bad char in right rule:'%c'",
    kCodeStringFullFormat,
};
// clang-format on

inline bool MatchesFormat(std::string_view format, std::string_view line) {
  while (!format.empty()) {
    if (format.substr(0, 2) == "%s") {
      format.remove_prefix(2);
      // Only the places where the next literal text of the format stands are worth trying.
      const std::string_view next = format.substr(0, format.find('%'));
      for (std::size_t at = line.find(next); at != std::string_view::npos;
           at = line.find(next, at + 1)) {
        if (MatchesFormat(format, line.substr(at))) return true;
      }
      return false;
    }
    if (format.substr(0, 2) == "%d") {
      std::size_t digits = 0;
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      if (digits == 0) return false;
      format.remove_prefix(2);
      line.remove_prefix(digits);
      continue;
    }
    if (line.empty()) return false;
    if (format.substr(0, 2) == "%c") {
      format.remove_prefix(2);
    } else {
      if (format[0] != line[0]) return false;
      format.remove_prefix(1);
    }
    line.remove_prefix(1);
  }
  return line.empty();
}

// Stops the run with the offending text, so that libFuzzer saves the input that caused it.
[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline bool IsDiagnostic(std::string_view text) {
  for (std::string_view format : kTranslatorDiagnostics) {
    if (MatchesFormat(format, text)) return true;
  }
  return false;
}

// Every line of the captured text must be one of the engine's diagnostics. The texts that the
// translator quotes in them (framed words, table notation) never hold a line feed.
inline void CheckDiagnostics(std::string_view captured) {
  while (!captured.empty()) {
    const std::size_t end = captured.find('\n');
    if (end == std::string_view::npos) Fail("diagnostic without a line feed", captured);
    if (!IsDiagnostic(captured.substr(0, end)))
      Fail("unknown text on stderr", captured.substr(0, end));
    captured.remove_prefix(end + 1);
  }
}

// At most 254 codes, each stored as code + 1 (1 to 64), then the NUL.
inline void CheckCodeString(const unsigned char* codes, int capacity) {
  int count = 0;
  while (codes[count] != 0) {
    if (codes[count] > 64)
      Fail("code out of range", std::string_view(reinterpret_cast<const char*>(codes), count + 1));
    if (++count == capacity) Fail("code string not terminated", {});
  }
}

// Catches everything written through the stderr stream while it lives. glibc lets the stream
// be swapped; sanitizer reports bypass stdio and still reach the real stderr.
class TStderrCapture {
 public:
  TStderrCapture() : FSaved(stderr), FStream(open_memstream(&FText, &FSize)) {
    if (FStream == nullptr) std::abort();
    stderr = FStream;
  }
  ~TStderrCapture() {
    Release();
    std::free(FText);
  }
  TStderrCapture(const TStderrCapture&) = delete;
  TStderrCapture& operator=(const TStderrCapture&) = delete;

  // Puts the real stderr back and returns what was written meanwhile.
  std::string_view Release() {
    if (FStream != nullptr) {
      stderr = FSaved;
      std::fclose(FStream);
      FStream = nullptr;
    }
    return {FText, FSize};
  }

 private:
  std::FILE* FSaved;
  char* FText = nullptr;
  std::size_t FSize = 0;
  std::FILE* FStream;
};

}  // namespace tellora::fuzz
