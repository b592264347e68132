#include "module_protocol.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <new>
#include <vector>

#include "message.h"
#include "tellora/version.h"
#include "user_words_files.h"

namespace tellora::speechd {

namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, TMessageKind>, 4> kMessageCommands = {{
    {"SPEAK", TMessageKind::Text},
    {"CHAR", TMessageKind::Character},
    {"KEY", TMessageKind::Key},
    {"SOUND_ICON", TMessageKind::SoundIcon},
}};
// clang-format on

// What a line too long for the memory left reads as: a NUL, which no line of speech-dispatcher's
// holds, so that a message or a setting of it fails alone.
constexpr std::string_view kLostLine("\0", 1);

std::optional<std::string> ReadLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) {
    // getline sets badbit when the line could not be held; the rest of it is passed over.
    if (!in.bad() || in.eof()) return std::nullopt;
    in.clear();
    std::string().swap(line);
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return in.eof() ? std::nullopt : std::optional<std::string>(kLostLine);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Hands each line up to the one that holds a single dot to take; a line that starts with a dot
// came with one more. False when the input ends first.
template <typename Take>
bool ReadBlock(std::istream& in, Take take) {
  for (;;) {
    std::optional<std::string> line = ReadLine(in);
    if (!line) return false;
    if (*line == ".") return true;
    take(std::string_view(*line).substr(line->starts_with("..") ? 1 : 0));
  }
}

// speech-dispatcher reads the module line by line: a text that goes out within a line must not
// end it, nor hold any other control character that a reader may take for one.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool FitsOnALine(std::string_view text) {
  return std::none_of(text.begin(), text.end(), IsControl);
}

// text with each control character as a blank.
std::string OnOneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), IsControl, ' ');
  return line;
}

}  // namespace

TModuleProtocol::TModuleProtocol(AudioOutput& output, const TModuleConfig& config,
                                 TProtocolWriter write, TLogSink log)
    : FOutput(output),
      FConfig(config),
      FWrite(std::move(write)),
      FLog(std::move(log)),
      FSpeaker(
          output, [this](TSpeechEvent event, const std::string& mark) { Report(event, mark); },
          FLog) {}

void TModuleProtocol::Run(std::istream& in) {
  while (const std::optional<std::string> command = ReadLine(in)) {
    if (!Answer(*command, in)) return;
  }
  FSpeaker.Stop();
}

bool TModuleProtocol::Answer(const std::string& command, std::istream& in) {
  for (const auto& [name, kind] : kMessageCommands) {
    if (command == name) {
      Speak(kind, in);
      return true;
    }
  }
  if (command == "INIT") {
    Init();
  } else if (command == "SET") {
    Set(in);
  } else if (command == "AUDIO") {
    // Tellora plays the sound itself, whatever audio_output_method asks for.
    return Acknowledge(in, "207 OK RECEIVING AUDIO SETTINGS\n", "203 OK AUDIO INITIALIZED\n");
  } else if (command == "LOGLEVEL") {
    // The log has one level: what went wrong.
    return Acknowledge(in, "207 OK RECEIVING LOGLEVEL SETTINGS\n", "203 OK LOGLEVEL SET\n");
  } else if (command == "LIST VOICES") {
    ListVoices();
  } else if (command == "STOP") {
    FSpeaker.Stop();
  } else if (command == "PAUSE") {
    FSpeaker.Pause();
  } else if (command == "QUIT") {
    FSpeaker.Stop();
    FWrite("210 OK QUIT\n");
    return false;
  } else {
    FLog("unknown command: " + command);
    FWrite("300 ERR UNKNOWN COMMAND\n");
  }
  return true;
}

// The sound device is opened here, so that the first message starts as quickly as the others;
// when there is none yet, each message tries again.
void TModuleProtocol::Init() {
  try {
    FVoices = TVoices::Load(FConfig.phonemes);
  } catch (const std::exception& error) {
    FLog(error.what());
    FWrite("399-" + OnOneLine(error.what()) + "\n399 ERR CANT INIT MODULE\n");
    return;
  }
  for (const std::string& problem : FVoices->Problems()) FLog(problem);
  SetUpPronunciation();
  try {
    FOutput.Open(FVoices->Format());
  } catch (const AudioOutputError& error) {
    FLog(std::string("no sound device yet: ") + error.what());
  }
  FWrite("299-Tellora " TELLORA_VERSION_STRING ": voice " + OnOneLine(FVoices->Description()) +
         "\n299 OK LOADED SUCCESSFULLY\n");
}

// A words file or a dictionary that cannot be read leaves the module speaking all the same.
void TModuleProtocol::SetUpPronunciation() {
  std::vector<std::string> problems;
  try {
    FTranslator.SetUserWords(LoadUserWords("", problems));
  } catch (const PronunciationError& error) {
    FLog(std::string(error.what()) + "; no words of the user's are said");
  }
  for (const std::string& problem : problems) FLog(problem + " (the line is skipped)");
  try {
    FTranslator.SetPronunciation(FConfig.pronunciation);
  } catch (const PronunciationError& error) {
    FLog(std::string(error.what()) + "; the letter rules pronounce instead");
  }
}

bool TModuleProtocol::Acknowledge(std::istream& in, std::string_view receiving,
                                  std::string_view done) {
  FWrite(receiving);
  if (!ReadBlock(in, [](std::string_view) {})) return false;
  FWrite(done);
  return true;
}

// All or nothing: a block with a line that cannot be taken changes no setting.
void TModuleProtocol::Set(std::istream& in) {
  FWrite("203 OK RECEIVING SETTINGS\n");
  TSpeechSettings settings = FSettings;
  bool valid = true;
  const bool read = ReadBlock(in, [&](std::string_view line) {
    if (ApplySetting(settings, line)) return;
    FLog("setting not taken: " + OnOneLine(line));
    valid = false;
  });
  if (!read) return;
  if (valid) FSettings = settings;
  FWrite(valid ? "203 OK SETTINGS RECEIVED\n" : "303 ERR INVALID SETTING\n");
}

void TModuleProtocol::Speak(TMessageKind kind, std::istream& in) {
  FWrite("202 OK RECEIVING MESSAGE\n");
  // A message too large to hold is read to its end all the same, so that the lines after it are
  // taken as the commands they are.
  std::string body;
  bool firstLine = true, tooLarge = false;
  const bool read = ReadBlock(in, [&](std::string_view line) {
    if (tooLarge) return;
    if (line == kLostLine) {
      tooLarge = true;
      std::string().swap(body);
      return;
    }
    try {
      if (!firstLine) body += '\n';
      body += line;
    } catch (const std::bad_alloc&) {
      tooLarge = true;
      std::string().swap(body);
    }
    firstLine = false;
  });
  if (!read) return;
  if (tooLarge) {
    FLog("cannot speak the message: there is not enough memory for it");
    FWrite("301 ERROR CANT SPEAK\n");
    return;
  }
  if (!FVoices) {
    FWrite("401 ERR NOT INITIALIZED\n");
    return;
  }
  if (FSpeaker.Speaking()) {
    FWrite("401 ERR ALREADY SPEAKING\n");
    return;
  }
  // A message that cannot be made ready (too large for the memory left) fails alone.
  TMessage message;
  std::unique_ptr<Rendering> rendering;
  try {
    message = ReadMessage(FTranslator, kind, body, FSettings);
    rendering =
        FVoices->Start(FSettings.voice, std::move(message.codes), VoiceSettingsFor(FSettings));
  } catch (const std::bad_alloc&) {
    FLog("cannot speak the message: there is not enough memory for it");
    FWrite("301 ERROR CANT SPEAK\n");
    return;
  } catch (const std::exception& error) {
    FLog(std::string("cannot speak the message: ") + error.what());
    FWrite("301 ERROR CANT SPEAK\n");
    return;
  }
  // A mark is reported under its name on a line of its own: a name that could end that line
  // would let the text write the module's replies.
  std::erase_if(message.marks, [this](const TCodeMark& mark) {
    if (FitsOnALine(mark.name)) return false;
    FLog("index mark left out: its name holds a line break or another control character");
    return true;
  });
  FWrite("200 OK SPEAKING\n");
  FSpeaker.Speak(std::move(rendering), std::move(message.marks));
}

void TModuleProtocol::ListVoices() {
  std::string reply;
  const std::vector<std::string> names = FVoices ? FVoices->Names() : std::vector<std::string>();
  for (const std::string& name : names) reply += "200-" + name + "\ten\tnone\n";
  FWrite(reply + "200 OK VOICE LIST SENT\n");
}

void TModuleProtocol::Report(TSpeechEvent event, const std::string& mark) {
  switch (event) {
    case TSpeechEvent::Begin: FWrite("701 BEGIN\n"); break;
    case TSpeechEvent::Mark: FWrite("700-" + mark + "\n700 INDEX MARK\n"); break;
    case TSpeechEvent::End: FWrite("702 END\n"); break;
    case TSpeechEvent::Stop: FWrite("703 STOP\n"); break;
    case TSpeechEvent::Pause: FWrite("704 PAUSE\n"); break;
  }
}

}  // namespace tellora::speechd
