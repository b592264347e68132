/*
 * Draws a bar that overwrites itself by a carriage return, and only when the whole percentage
 * changes; the destructor then moves the terminal to a new line.
 */
#include "progress_bar.h"

#include <string>

namespace tellora::cli {

namespace {
constexpr int kBarWidth = 40;
}

TProgressBar::TProgressBar(std::FILE* terminal, std::chrono::milliseconds delay)
    : FTerminal(terminal), FShowFrom(std::chrono::steady_clock::now() + delay) {}

TProgressBar::~TProgressBar() {
  // Still -1 when nothing was drawn, which also covers a null terminal.
  if (FShownPercent >= 0) std::fputc('\n', FTerminal);
}

void TProgressBar::Update(std::size_t done, std::size_t total) {
  if (FTerminal == nullptr || total == 0 || std::chrono::steady_clock::now() < FShowFrom) return;
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == FShownPercent) return;
  FShownPercent = percent;
  // With 50 of 200 done, percent is 25 and 10 of the 40 cells are filled.
  const int filled = percent * kBarWidth / 100;
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '-');
  std::fprintf(FTerminal, "\r[%s] %3d%%", bar.c_str(), percent);
  std::fflush(FTerminal);
}

}  // namespace tellora::cli
