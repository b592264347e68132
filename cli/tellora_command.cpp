/*
 * Turns the program's arguments into a command's run and an exit status: 0 for success, 1 for a
 * failure, 2 for a usage error. RunTellora registers the commands, looks at the first argument
 * itself, then has CLI11 parse the line, in the course of which the callbacks run. A TCommandRun
 * is shared along the way: it holds the streams, the status, the name of the chosen command and
 * the deferred declarations of options. A command's options exist once its entry in declareOptions
 * has been called, so help and parsing both go through that map. The text to speak comes from
 * words, a file or standard input, and TCommandRun owns the streams behind it.
 */
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "commands.h"
#include "help_format.h"
#include "option_checks.h"
#include "speech/names.h"
#include "tellora/ssml.hpp"
#include "tellora/version.h"
#include "user_words_files.h"

namespace tellora::cli {

namespace {

// A blank goes in once there is text before it, so an empty first word leaves no trace, while
// {"a", "", "b"} gives two blanks between a and b.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Starts with a blank, to be appended to a message: "say" gives " (see tellora say --help)", an
// empty command " (see tellora --help)".
std::string HelpPointer(const std::string& command) {
  return " (see tellora " + (command.empty() ? "" : command + " ") + "--help)";
}

// The empty filter makes CLI11 list the registered commands; without an argument get_subcommands
// gives those met in the parse. Null means no command has exactly this name.
CLI::App* FindCommand(CLI::App& app, const std::string& name) {
  for (CLI::App* command : app.get_subcommands({}))
    if (command->get_name() == name) return command;
  return nullptr;
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

// CLI11 keeps names without dashes, so they are put back here. Positionals such as TEXT have
// neither kind of name and stay out. The list covers what has been declared so far.
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// A word of dashes alone makes the search return npos; min brings that down to the size, so substr
// gives an empty string instead of throwing.
std::string WithoutDashes(const std::string& name) {
  return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

// "unknown command 'sya'; did you mean 'say'?". Options are compared without their dashes, so
// that a slip is measured against the letters of the name.
std::string Unknown(const std::string& what, const std::string& word,
                    const std::vector<std::string>& names) {
  std::string message = "unknown " + what + " '" + word + "'";
  std::vector<std::string> bodies;
  for (const std::string& name : names) bodies.push_back(WithoutDashes(name));
  const std::string nearest = NearestName(WithoutDashes(word), bodies);
  if (!nearest.empty()) {
    // bodies has one entry per name in the same order, so the index found there picks the spelling
    // with its dashes: "file" leads back to "--file". NearestName must return an entry of bodies
    // unchanged for this to hold.
    const auto meant = std::find(bodies.begin(), bodies.end(), nearest) - bodies.begin();
    message += "; did you mean '" + names[static_cast<std::size_t>(meant)] + "'?";
  }
  return message;
}

// Words on the command line that nothing takes: an option the command does not have, or text
// for a command that takes none.
std::string ExtrasMessage(const CLI::App& app, const CLI::App* command,
                          const std::vector<std::string>& extras) {
  // The caller must pass at least one word. A lone "-" is not taken for an option.
  const std::string& first = extras.front();
  if (first.size() > 1 && first[0] == '-') {
    // Cuts off an attached value, so "--fil=a.txt" is compared as "--fil"; without a '=' the whole
    // word stays.
    const std::string option = first.substr(0, first.find('='));
    return Unknown("option", option, OptionNames(command ? *command : app));
  }
  if (!command) return Unknown("command", first, CommandNames(app));
  return command->get_name() + " takes no text, and '" + first + "' is none of its options";
}

// What CLI11 found wrong with the command line, in plain words.
std::string UsageMessage(const CLI::App& app, const CLI::App* command,
                         const CLI::ParseError& error) {
  const std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // The words left over may be held by the command or by the program, so the program's are tried
    // when the command has none.
    std::vector<std::string> extras = command ? command->remaining() : app.remaining();
    if (extras.empty()) extras = app.remaining();
    if (!extras.empty()) return ExtrasMessage(app, command, extras);
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command != nullptr) {
    // The option's name is taken from CLI11's message: "--output is required" gives "--output". If
    // the lookup finds nothing, the later cases and finally CLI11's own text are used.
    const std::string name = what.substr(0, what.find(" is required"));
    if (const CLI::Option* option = command->get_option_no_throw(name)) {
      const std::string shortest = option->get_snames().empty()
                                       ? "--" + option->get_lnames().front()
                                       : "-" + option->get_snames().front();
      return command->get_name() + " needs " + shortest + " " + option->get_type_name();
    }
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && command != nullptr) {
    // Here the name stands before the colon. For -f without a value the result is "--file needs a
    // value: FILE".
    const std::string name = what.substr(0, what.find(':'));
    if (const CLI::Option* option = command->get_option_no_throw(name)) {
      if (!option->get_type_name().empty())
        return name + " needs a value: " + option->get_type_name();
    }
  }
  // Goes by the wording of the message, not its type. " excludes " is 10 characters long, so "--a
  // excludes --b" becomes "--a and --b cannot be given together".
  if (const std::size_t excludes = what.find(" excludes "); excludes != std::string::npos) {
    return what.substr(0, excludes) + " and " + what.substr(excludes + 10) +
           " cannot be given together";
  }
  return what;
}

// What a bare `tellora` prints.
std::string ShortUsage(const CLI::App& app) {
  std::string commands;
  for (const std::string& name : CommandNames(app))
    commands += (commands.empty() ? "" : ", ") + name;
  return Wrapped(
      "Usage: tellora COMMAND [OPTIONS] [TEXT...]\n"
      "Commands: " +
      commands +
      "\n"
      "\n"
      "  tellora say \"Hello, world\"\n"
      "  tellora wav -o story.wav -f story.txt\n"
      "  tellora hex --names \"Hello, world\"\n"
      "\n"
      "tellora --help lists the commands, tellora COMMAND --help the options of one; man tellora "
      "tells everything.\n");
}

// tellora help [COMMAND]: the help of the program or of one command.
void AddHelpCommand(CLI::App& app, TCommandRun& run) {
  // CLI11 writes the argument into this string after this function has returned, so the
  // declaration and the callback share its ownership.
  auto name = std::make_shared<std::string>();
  CLI::App* help = AddCommand(app, run, "help", "Print the help of COMMAND, or of tellora",
                              [name](CLI::App& command) {
                                command.add_option("COMMAND", *name, "The command")->type_name("");
                              });
  help->callback([&app, &run, name] {
    if (name->empty()) {
      run.io.out << app.help();
      return;
    }
    CLI::App* command = FindCommand(app, *name);
    if (command == nullptr) {
      // Not OptionError: run.command is "help" by now, and the pointer would lead to the help of
      // help instead of the list of commands.
      run.UsageError(Unknown("command", *name, CommandNames(app)) + HelpPointer(""));
      return;
    }
    // The named command was not itself parsed, so its options are still undeclared and would be
    // missing from its help.
    run.declareOptions.at (*name)();
    run.io.out << command->help("tellora");
  });
}

}  // namespace

// A file name takes precedence over words. Without one, no words or a single "-" mean standard
// input; "-" among other words is text.
bool ReadsStandardInput(const TTextOptions& text) {
  if (!text.file.empty()) return text.file == "-";
  return text.words.empty() || (text.words.size() == 1 && text.words[0] == "-");
}

// Sets the status and returns; the caller has to stop its own work.
void TCommandRun::Fail(const std::string& message) {
  io.err << "tellora: " << message << '\n';
  status = 1;
}

void TCommandRun::UsageError(const std::string& message) {
  io.err << "tellora: " << message << '\n';
  status = 2;
}

// Before a command has been met its name is empty, and the pointer names the program's help.
void TCommandRun::OptionError(const std::string& message) {
  UsageError(message + HelpPointer(command));
}

void TCommandRun::Note(const std::string& message) { io.err << "tellora: " << message << '\n'; }

// A status set earlier is kept and no second message is printed. Buffered output may fail only
// when flushed, so flush before relying on the answer. EIO stands in when errno is 0.
bool TCommandRun::OutputWritten() {
  if (io.out.good()) return true;
  if (status == 0)
    Fail(std::string("cannot write to standard output: ") + std::strerror(errno ? errno : EIO));
  return false;
}

// Gives nullopt after Source has reported a failure. For SSML the first input is drained and
// replaced by one over the spoken text.
std::optional<TTextInput> TCommandRun::Text(const TTextOptions& text) {
  std::optional<TTextInput> source = Source(text);
  if (!source || !text.ssml) return source;
  // SSML is read whole: an element may span lines.
  std::string ssml, part;
  bool endsLine = false;
  while (source->Next(part, endsLine)) {
    ssml += part;
    // A line may arrive in several parts; a newline is added just where one ends, so that a long
    // line is not broken up.
    if (endsLine) ssml += '\n';
  }
  std::string spoken = ReadSsml(ssml).text;
  // Must come before the move on the next line, which gives the string away.
  FSsmlBytes = spoken.size();
  FSsmlText = std::make_unique<std::istringstream>(std::move(spoken));
  return TTextInput(*FSsmlText, io.err);
}

std::optional<TTextInput> TCommandRun::Source(const TTextOptions& text) {
  if (!text.file.empty() && text.file != "-") {
    std::error_code ec;
    // On POSIX systems a folder can often be opened and fails only when read, so it is refused by
    // name first. With the error code a missing path does not throw and is reported by the open
    // below.
    if (std::filesystem::is_directory(text.file, ec)) {
      Fail("cannot read " + text.file + ": it is a folder");
      return std::nullopt;
    }
    auto file = std::make_unique<std::ifstream>(text.file, std::ios::binary);
    if (!*file) {
      Fail("cannot read " + text.file + ": " + std::strerror(errno ? errno : EIO));
      return std::nullopt;
    }
    // The returned input reads from this stream, so the member keeps it alive; another call that
    // opens a file replaces it.
    FTextFile = std::move(file);
    return TTextInput(*FTextFile, io.err, TTextInput::kBlockBytes, text.file);
  }
  if (!ReadsStandardInput(text)) return TTextInput(Joined(text.words));
  if (io.inputIsTerminal)
    io.err << "tellora: reading the text from the terminal, a line at a time; Ctrl-D ends it\n";
  return TTextInput(io.in, io.err);
}

// For SSML the number is the one stored by Text, so call that first. A file whose size cannot be
// told counts as 0. The words "Hello," and "world" give 12, with the blank between them.
std::uint64_t TCommandRun::TextBytes(const TTextOptions& text) const {
  if (text.ssml) return FSsmlBytes;
  if (!text.file.empty() && text.file != "-") {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(text.file, ec);
    return ec ? 0 : size;
  }
  return ReadsStandardInput(text) ? io.inputBytes : Joined(text.words).size();
}

// Reports the first conflict as a usage error and returns false. Words together with -f are
// refused even for "-f -".
bool TCommandRun::TextArgumentsRead(const TTextOptions& text) {
  if (!text.file.empty() && !text.words.empty()) {
    OptionError("the text is given twice, with -f " + text.file + " and as words");
    return false;
  }
  if (text.codes && text.ssml) {
    OptionError("--codes and --ssml cannot be given together: the text is codes or SSML");
    return false;
  }
  // Codes given as words are parsed ahead just for the exception, so a mistake ends with status 2
  // before any work starts. Codes from a file or standard input are not looked at here.
  if (!text.codes || !text.file.empty() || ReadsStandardInput(text)) return true;
  try {
    ParseCodeList(Joined(text.words));
    return true;
  } catch (const CodeListError& error) {
    UsageError(error.what());
    return false;
  }
}

CLI::App* AddCommand(CLI::App& app, TCommandRun& run, const std::string& name,
                     const std::string& description,
                     std::function<void(CLI::App&)> declareOptions) {
  CLI::App* command = app.add_subcommand(name, description);
  command->group("Commands");
  // Declaring every command's options took more time than all the work of `tellora hex`.
  run.declareOptions[name] = [command, declare = std::move(declareOptions),
                              declared = false]() mutable {
    // In `tellora help help` the parse declares the options and the help callback asks for them
    // again; CLI11 throws on a name added twice. The flag lives in the stored function, so call it
    // through the map, not through a copy.
    if (std::exchange(declared, true)) return;
    declare(*command);
  };
  // CLI11 calls this when it meets the command and before it parses the command's arguments, the
  // last moment to declare the options. The name is stored for OptionError.
  command->preparse_callback([&run, name](std::size_t) {
    run.command = name;
    run.declareOptions.at(name)();
  });
  return command;
}

void AddTextOptions(CLI::App& command, TTextOptions& options, const std::string& what, bool ssml) {
  command
      .add_option("TEXT", options.words,
                  what + "; its words are joined by blanks; - or none reads standard input")
      ->type_name("");
  // An empty name is refused because elsewhere an empty file means that -f was not given, and the
  // words or standard input would be read instead.
  command
      .add_option("-f,--file", options.file,
                  "Read the text from FILE instead (- for standard input), a line at a time")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](std::string& name) { return name.empty() ? "the name of the file is empty" : ""; },
          ""));
  command.add_flag(
      "--codes", options.codes,
      "The text is a list of allophone codes, not English: names (HH1 EH LL AX OW PA4), hex as "
      "tellora hex prints it (0x1B, 0x07) or decimal, separated by blanks or commas");
  if (!ssml) return;
  command.add_flag("-m,--ssml", options.ssml,
                   "The text is SSML, as speech-dispatcher sends it: its text is spoken, its "
                   "markup is not; it is read whole");
}

void AddPronunciationOptions(CLI::App& command, TPronunciationOptions& options) {
  // SetUpPronunciation dereferences what PronunciationByName finds for this value, so a name added
  // to the list must be known there too.
  command
      .add_option("--pronounce", options.pronounce,
                  "rules (the default): the letter rules, which give the chip's codes; or "
                  "dictionary: the CMU pronouncing dictionary, and the rules for words it lacks")
      ->type_name("HOW")
      ->check(OneOf({"rules", "dictionary"}, false));
  command
      .add_option("--words", options.wordsFile,
                  "Your own words, one to a line: the word, then its allophones as --codes takes "
                  "them (tellora  TT2 EH LL OR AX); said so in either way of pronouncing, before "
                  "$TELLORA_WORDS and words.txt beside tellora.ini, which are read too")
      ->type_name("FILE");
}

// Bad lines among the user's words are reported and leave the status alone; a PronunciationError
// sets it to 1 and returns false, and the caller should not go on.
bool SetUpPronunciation(const TPronunciationOptions& options, Translator& translator,
                        TCommandRun& run) {
  try {
    std::vector<std::string> problems;
    translator.SetUserWords(LoadUserWords(options.wordsFile, problems));
    for (const std::string& problem : problems)
      run.io.err << "tellora: " << problem << " (the line is skipped)\n";
    translator.SetPronunciation(*PronunciationByName(options.pronounce));
    return true;
  } catch (const PronunciationError& error) {
    run.Fail(error.what());
    return false;
  }
}

int RunTellora(int argc, const char* const* argv, TCommandIo& io) {
  CLI::App app{"tellora: English text to SP0256-AL2 allophones, speech and WAV files", "tellora"};
  app.formatter(std::make_shared<THelpFormatter>());
  app.set_version_flag("--version", "tellora " TELLORA_VERSION_STRING);
  app.require_subcommand(1);
  TCommandRun run{io};
  AddHexCommand(app, run);
  AddSpeechCommands(app, run);
  AddSendCommand(app, run);
  AddBoardCommand(app, run);
  AddVoicesCommand(app, run);
  AddHelpCommand(app, run);
  // After the commands, which would take it over as their own.
  app.footer(
      "Examples:\n"
      "  tellora say \"Hello, world\"\n"
      "  tellora wav -o story.wav -f story.txt\n"
      "  fortune | tellora say -v smooth\n"
      "  tellora say --codes \"HH1 EH LL AX OW PA4\"\n"
      "\n"
      "tellora COMMAND --help lists the options of a command; man tellora tells everything.");
  if (argc < 2) {
    io.err << ShortUsage(app);
    return 2;
  }
  const std::string first = argv[1];
  // Checked ahead of the parse, so a mistyped command gets a suggestion. run.command is still
  // empty, and the message points to the program's help.
  if (first.empty() || (first[0] != '-' && FindCommand(app, first) == nullptr)) {
    run.OptionError(Unknown("command", first, CommandNames(app)));
    return run.status;
  }
  const std::vector<std::string> ownOptions = OptionNames(app);
  if (first[0] == '-' &&
      std::find(ownOptions.begin(), ownOptions.end(), first) == ownOptions.end()) {
    const std::string unknown = Unknown("option", first, ownOptions);
    // With no similar name, the likely slip is a command's option placed before the command, so
    // the message tells the order.
    run.OptionError(unknown.find("did you mean") == std::string::npos
                        ? unknown + "; a command's options follow its name"
                        : unknown);
    return run.status;
  }
  try {
    app.parse(argc, argv);
  } catch (const ETextInputError& error) {
    run.Fail(error.what());
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, with exit code 0; those fall through to
    // app.exit, which prints the text.
    if (e.get_exit_code() != 0) {
      // Without a filter this lists the commands met in the parse; it is empty if the error came
      // before one.
      const std::vector<CLI::App*> chosen = app.get_subcommands();
      const CLI::App* command = chosen.empty() ? nullptr : chosen.front();
      run.OptionError(UsageMessage(app, command, e));
      return run.status;
    }
    app.exit(e, io.out, io.err);  // --help, --version
  }
  // Brings a write error, such as a full disk, to light now, so that OutputWritten can still turn
  // status 0 into 1.
  io.out.flush();
  run.OutputWritten();
  return run.status;
}

}  // namespace tellora::cli
