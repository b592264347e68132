#include <unistd.h>

#include <iostream>

#include "commands.h"
#include "output_module.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tellora::cli::TCommandIo io{std::cin, std::cout, std::cerr, tellora::LoadSoundOutput,
                              ::isatty(STDERR_FILENO) ? stderr : nullptr};
  return tellora::cli::RunTellora(argc, argv, io);
}
