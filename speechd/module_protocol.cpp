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
// holds, so that a block of settings with it fails alone.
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

// Reads the lines of a message up to the one that holds a single dot, as ReadBlock does, and
// appends them to text, joined by '\n'. Each byte goes straight into text, so that a line of any
// length costs no more than its bytes. When text can grow no more, it is let go, tooLarge is set,
// and the rest of the message is read past. False when the input ends first.
bool ReadMessageText(std::istream& in, TMessageBytes& text, bool& tooLarge) {
  constexpr int kEnd = std::char_traits<char>::eof();
  std::streambuf& input = *in.rdbuf();
  const auto append = [&](char c) {
    if (tooLarge) return;
    try {
      text.Append(c);
    } catch (const std::bad_alloc&) {
      tooLarge = true;
      text = TMessageBytes();
    }
  };
  for (bool first = true;; first = false) {
    int c = input.sbumpc();
    if (c == kEnd) break;
    const std::size_t before = text.View().size();
    if (!first) append('\n');
    const std::size_t lineStart = text.View().size();
    // The line's length and its first and last bytes tell all that is needed of it, held or not.
    std::size_t length = 0;
    std::array<char, 2> head{};
    char last = 0;
    for (; c != kEnd && c != '\n'; c = input.sbumpc(), ++length) {
      last = static_cast<char>(c);
      if (length < head.size()) head[length] = last;
      append(last);
    }
    const bool carriageReturn = length > 0 && last == '\r';
    const std::size_t kept = length - (carriageReturn ? 1 : 0);
    if (kept == 1 && head[0] == '.') {
      text.Truncate(before);
      return true;
    }
    if (!tooLarge) {
      if (carriageReturn) text.Truncate(text.View().size() - 1);
      if (kept >= 2 && head[0] == '.' && head[1] == '.') text.Erase(lineStart);
    }
    if (c == kEnd) break;
  }
  in.setstate(std::ios::eofbit);
  return false;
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
    // STOP and PAUSE get no reply here: the watcher thread reports the event once the player has
    // stopped, and nothing goes out when nothing was speaking.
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

// A words file or a dictionary that cannot be read leaves the module speaking all the same. The
// translator is a new one: a message being spoken goes on with its own.
void TModuleProtocol::SetUpPronunciation() {
  auto translator = std::make_shared<Translator>();
  std::vector<std::string> problems;
  try {
    translator->SetUserWords(LoadUserWords("", problems));
  } catch (const PronunciationError& error) {
    FLog(std::string(error.what()) + "; no words of the user's are said");
  }
  for (const std::string& problem : problems) FLog(problem + " (the line is skipped)");
  try {
    translator->SetPronunciation(FConfig.pronunciation);
  } catch (const PronunciationError& error) {
    FLog(std::string(error.what()) + "; the letter rules pronounce instead");
  }
  FTranslator = std::move(translator);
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
  TMessageBytes body;
  bool tooLarge = false;
  if (!ReadMessageText(in, body, tooLarge)) return;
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
  // The message is read as it is spoken: the rendering asks for its codes a stretch at a time,
  // and the marks read with them go to the speaker, which reports each as it is heard.
  const auto message = std::make_shared<TMessage>(FTranslator, kind, std::move(body), FSettings);
  const auto marks = std::make_shared<TMarkPlaces>();
  CodeSource codes = [message, marks,
                      read = std::vector<TMarkRun>()](std::vector<Code>& stretch) mutable {
    read.clear();
    const bool more = message->Next(stretch, read);
    for (const TMarkRun& run : read) marks->Add(run);
    return more;
  };
  std::unique_ptr<Rendering> rendering;
  try {
    rendering = FVoices->Start(FSettings.voice, std::move(codes), VoiceSettingsFor(FSettings));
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
  TMarkNames names = [this, message](const TMarkRun& run,
                                     const std::function<void(const std::string&)>& each) {
    message->ForEachMark(run, [&](const std::string& name) {
      if (FitsOnALine(name)) {
        each(name);
      } else {
        FLog("index mark left out: its name holds a line break or another control character");
      }
    });
  };
  FWrite("200 OK SPEAKING\n");
  FSpeaker.Speak(std::move(rendering), marks, std::move(names));
}

void TModuleProtocol::ListVoices() {
  std::string reply;
  const std::vector<std::string> names = FVoices ? FVoices->Names() : std::vector<std::string>();
  // Name, language and variant, separated by tabs. Until an INIT has succeeded there are no names,
  // and the closing line goes out alone.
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
