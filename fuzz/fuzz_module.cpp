// The output module for speech-dispatcher on arbitrary protocol input after INIT: commands,
// settings and messages (SSML with marks, characters, keys) of any bytes. Whatever comes in,
// every line the module writes is one of the protocol's, no text of a message can make one, and
// every message that begins speaking ends once.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "module_protocol.h"

using tellora::fuzz::Fail;

namespace {

// Speaking fails at once, so that each message begins and stops without a thread or a clock.
class TNoSound final : public tellora::AudioOutput {
 public:
  void Open(const tellora::PcmFormat&) override {
    throw tellora::AudioOutputError("no sound device in the fuzzer");
  }
  void Write(std::span<const std::int16_t>) override {}
  void Drain() override {}
  void Stop() override {}
};

// clang-format off
constexpr std::string_view kReplies[] = {
    "299 OK LOADED SUCCESSFULLY", "399 ERR CANT INIT MODULE", "202 OK RECEIVING MESSAGE",
    "200 OK SPEAKING", "301 ERROR CANT SPEAK", "401 ERR NOT INITIALIZED", "401 ERR ALREADY SPEAKING",
    "203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED", "303 ERR INVALID SETTING",
    "207 OK RECEIVING AUDIO SETTINGS", "203 OK AUDIO INITIALIZED", "207 OK RECEIVING LOGLEVEL SETTINGS",
    "203 OK LOGLEVEL SET", "200 OK VOICE LIST SENT", "300 ERR UNKNOWN COMMAND", "210 OK QUIT",
    "701 BEGIN", "700 INDEX MARK", "702 END", "703 STOP", "704 PAUSE",
};
// clang-format on

bool HasControl(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

bool IsReply(std::string_view line) {
  for (const std::string_view reply : kReplies)
    if (line == reply) return true;
  // The texts the module writes back: its own voice description and voice names.
  if (line.starts_with("299-Tellora ") || line.starts_with("399-")) return !HasControl(line);
  if (line == "200-smooth\ten\tnone" || line == "200-samples\ten\tnone") return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string written;
  TNoSound output;
  {
    // The letter rules, as the module read before its configuration had a pronunciation.
    const tellora::speechd::TModuleConfig config{"/nonexistent/tellora-fuzz-voice",
                                                 tellora::Pronunciation::Rules};
    tellora::speechd::TModuleProtocol module(
        output, config, [&written](std::string_view lines) { written += lines; },
        [](const std::string&) {});
    std::istringstream in("INIT\n" + input);
    tellora::fuzz::TStderrCapture diagnostics;
    module.Run(in);
    tellora::fuzz::CheckDiagnostics(diagnostics.Release());
  }
  if (!written.empty() && written.back() != '\n') Fail("a reply without its line feed", written);
  std::size_t begun = 0, ended = 0;
  for (std::string_view rest = written; !rest.empty();) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(line.size() + 1);
    if (!IsReply(line)) Fail("a line that is no reply of the module", std::string(line));
    if (line == "701 BEGIN") ++begun;
    if (line == "702 END" || line == "703 STOP" || line == "704 PAUSE") ++ended;
  }
  if (begun != ended) Fail("a message that began and did not end once", written);
  return 0;
}
