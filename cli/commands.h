#pragma once
// Each subcommand of the tellora tool registers itself on the application.

#include <CLI/CLI.hpp>

namespace tellora::cli {

void AddHexCommand(CLI::App& app);
void AddSpeechCommands(CLI::App& app);
void AddSendCommand(CLI::App& app);

// Exit status of the command that ran; set by its callback.
inline int gExitStatus = 0;

}  // namespace tellora::cli
