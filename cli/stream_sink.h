#pragma once
// The translator's diagnostics, one per line, on a stream of the command.

#include <ostream>

#include "tellora/diagnostics.hpp"

namespace tellora::cli {

class TStreamSink final : public DiagnosticSink {
 public:
  explicit TStreamSink(std::ostream& stream) : FStream(stream) {}
  void Report(DiagnosticKind, std::string_view line) override { FStream << line << '\n'; }

 private:
  std::ostream& FStream;
};

}  // namespace tellora::cli
