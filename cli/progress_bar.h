#pragma once
// A progress bar on a terminal for work that turns out to be long.

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace tellora::cli {

class TProgressBar {
 public:
  // Draws on terminal (null: never), and only once the work has run longer than delay, so that
  // quick work stays quiet.
  TProgressBar(std::FILE* terminal, std::chrono::milliseconds delay);
  // Ends the bar's line, when one was drawn.
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  void Update(std::size_t done, std::size_t total);

 private:
  std::FILE* FTerminal;
  std::chrono::steady_clock::time_point FShowFrom;
  int FShownPercent = -1;
};

}  // namespace tellora::cli
