#pragma once
// Reading a text aloud as it streams: its codes are made piece by piece just before the sound
// needs them, as tellora say makes them, and each code is known by the word of the text it came
// from, so that a window can show the word being heard.

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tellora/codes.hpp"
#include "tellora/translator.hpp"
#include "tellora/voice.hpp"

// A stretch of a text, in the positions of a text box (UTF-16 units): [begin, end).
struct TTextSpan {
  int begin = 0;
  int end = 0;

  friend bool operator==(const TTextSpan&, const TTextSpan&) = default;
};

namespace tellora {
class TSP0256Emulator;
}

class TReading {
 public:
  // Reads the part of text that span covers, pronounced as pronouncer pronounces (null: by the
  // letter rules).
  TReading(const QString& text, TTextSpan span,
           const tellora::TSP0256Emulator* pronouncer = nullptr);
  TReading(const TReading&) = delete;
  TReading& operator=(const TReading&) = delete;

  // The codes of the next piece; false at the end. Called from the thread that renders.
  bool Next(std::vector<tellora::Code>& codes);

  // The word that the code with this number (from the start of the reading) came from; none
  // when its piece has not been made yet or it has been forgotten.
  std::optional<TTextSpan> WordOf(std::size_t code) const;
  // How far the text has been made into codes, as a position in the text box.
  int MadeUpTo() const { return FMadeUpTo; }
  // The words before code are heard and forgotten, so that a long reading holds only the words
  // of the sound made ahead.
  void Forget(std::size_t code);

 private:
  // The first code of a word, and where the word stands.
  struct TWord {
    std::size_t firstCode;
    TTextSpan span;
  };

  std::string FText;       // UTF-8, the part read
  std::string_view FRest;  // what is still to be made
  std::string_view FLine;  // the rest of the line being made, within FRest
  int FRestPosition;       // where FRest begins, in the text box
  bool FInLine = false;
  tellora::Translator FTranslator;
  tellora::Translator FWordTranslator;  // finds where each word's codes end
  tellora::CodeString FPiece;
  std::size_t FCodes = 0;  // made so far
  std::atomic<int> FMadeUpTo;

  mutable std::mutex FLock;
  std::deque<TWord> FWords;
  std::size_t FNoted = 0;  // codes whose words are known

  // The words of piece, which begins at position, whose codes begin with code number first.
  void NoteWords(std::string_view piece, int position, std::size_t first);
};

// Which code of a rendering is being heard: the rendering notes, as it goes, how many codes are
// complete at each frame, and the sound plays in step with the clock from its start.
class THeardCodes {
 public:
  explicit THeardCodes(double rateHz);

  // The sound starts being heard now.
  void Started();
  // The number of the code being heard now, from the first of the rendering.
  std::size_t Now();

  // Called as the rendering goes, from the thread that renders: the frames rendered so far and
  // the codes complete among them.
  void Passed(std::uint64_t frames, std::size_t codesDone);

 private:
  struct TMark {
    std::uint64_t frames;
    std::size_t codesDone;
  };
  const double FRateHz;
  std::chrono::steady_clock::time_point FStart;
  mutable std::mutex FLock;
  std::deque<TMark> FMarks;
};

// rendering, noting its progress in heard; keep is held for as long as the rendering is.
std::unique_ptr<tellora::Rendering> Watched(std::unique_ptr<tellora::Rendering> rendering,
                                            std::shared_ptr<THeardCodes> heard,
                                            std::shared_ptr<const void> keep = {});

// The rendering of reading in voice, piece by piece, noted in heard.
std::unique_ptr<tellora::Rendering> ReadAloud(std::shared_ptr<const tellora::Voice> voice,
                                              std::shared_ptr<TReading> reading,
                                              std::shared_ptr<THeardCodes> heard);
