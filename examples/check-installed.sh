#!/bin/sh
# check-installed.sh BUILD VOICE: installs libtellora from the build folder BUILD into a fresh
# prefix, builds the example against it with nothing but pkg-config's flags, and has it speak
# "Hello, world" with the voice in VOICE. The C header is checked to build as C and as older C++,
# and the C++ headers to say what they need where C++20 is missing.
set -eu
build=$1
voice=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" --component lib >/dev/null
cmake --install "$build" --prefix "$prefix" --component dev >/dev/null
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name tellora.pc)")
export PKG_CONFIG_PATH
# tellora.pc names its prefix from its own folder: it holds in the prefix it was installed into.
flags=$(pkg-config --cflags --libs tellora)
libdir=$(pkg-config --variable=libdir tellora)

# shellcheck disable=SC2086
c++ -std=c++20 -Wall -Wextra -Werror "$here/text_to_wav.cpp" $flags -o "$prefix/text_to_wav"
# The C header builds as C and as older C++, and a program in C links with the same flags.
printf '#include <tellora/tellora.h>\nint main(void) { return tellora_version_number() > 0 ? 0 : 1; }\n' >"$prefix/version.c"
# shellcheck disable=SC2086
cc -std=c99 -Wall -Wextra -pedantic -Werror "$prefix/version.c" $flags -o "$prefix/version"
LD_LIBRARY_PATH=$libdir "$prefix/version"
# shellcheck disable=SC2086
c++ -std=c++11 -Wall -Wextra -Werror -fsyntax-only -x c++ "$prefix/version.c" $flags
# The C++ headers without C++20: the first error says what they need.
# shellcheck disable=SC2086
first=$(echo '#include <tellora/tellora.hpp>' | c++ -std=c++17 -fsyntax-only -x c++ $flags - 2>&1 |
  grep -m 1 'error:' || true)
case $first in
  *"need C++20: compile with -std=c++20"*) ;;
  *) echo "without C++20 the first error is not the reason: $first" >&2; exit 1 ;;
esac

LD_LIBRARY_PATH=$libdir "$prefix/text_to_wav" "$voice" "$prefix/hello.wav" "Hello, world"
[ "$(head -c 4 "$prefix/hello.wav")" = RIFF ]
[ "$(wc -c < "$prefix/hello.wav")" -gt 10000 ]
echo "text_to_wav built against $libdir and wrote $(wc -c < "$prefix/hello.wav") bytes"
