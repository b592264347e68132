#pragma once
// The output module's side of speech-dispatcher's module protocol: commands and their text come
// in as lines; replies, and events as the speech is heard, go out.

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "message.h"
#include "module_config.h"
#include "settings.h"
#include "speaker.h"
#include "tellora/translator.hpp"
#include "voices.h"

namespace tellora::speechd {

// Sends whole lines, a reply of several lines in one call; called from more than one thread.
using TProtocolWriter = std::function<void(std::string_view lines)>;

class TModuleProtocol {
 public:
  // At INIT the voice is loaded as config says (from where FindPhonemeFolder looks when it names
  // no folder), and the pronouncing dictionary when config asks for it, with the user's words.
  TModuleProtocol(AudioOutput& output, const TModuleConfig& config, TProtocolWriter write,
                  TLogSink log);

  // Answers the commands of in until QUIT or the end of in.
  void Run(std::istream& in);

 private:
  AudioOutput& FOutput;
  const TModuleConfig FConfig;
  TProtocolWriter FWrite;
  TLogSink FLog;
  // Set up at INIT; it translates each message while the message is spoken. Its diagnostics go
  // to standard error: the module's log.
  std::shared_ptr<Translator> FTranslator = std::make_shared<Translator>();
  std::optional<TVoices> FVoices;
  TSpeechSettings FSettings;
  TSpeaker FSpeaker;

  // False when the command ends the conversation.
  bool Answer(const std::string& command, std::istream& in);
  void Init();
  // The pronunciation and the words of the configuration; what cannot be had is logged.
  void SetUpPronunciation();
  // Takes a block of settings the module has no use for; false when the input ended.
  bool Acknowledge(std::istream& in, std::string_view receiving, std::string_view done);
  void Set(std::istream& in);
  void Speak(TMessageKind kind, std::istream& in);
  void ListVoices();
  void Report(TSpeechEvent event, const std::string& mark);
};

}  // namespace tellora::speechd
