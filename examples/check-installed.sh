#!/bin/sh
# check-installed.sh BUILD VOICE: installs libtellora from the build folder BUILD into a fresh
# prefix, builds the example against it with nothing but pkg-config's flags, and has it speak
# "Hello, world" with the voice in VOICE. The C header is checked to compile as C as well.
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
# The package was built for another prefix; the temporary one stands in for it.
flags=$(pkg-config --define-variable=prefix="$prefix" --cflags --libs tellora)
libdir=$(pkg-config --define-variable=prefix="$prefix" --variable=libdir tellora)

# shellcheck disable=SC2086
c++ -std=c++20 -Wall -Wextra -Werror "$here/text_to_wav.cpp" $flags -o "$prefix/text_to_wav"
# shellcheck disable=SC2086
echo '#include <tellora/tellora.h>' | cc -std=c99 -Wall -Wextra -Werror -fsyntax-only -x c $flags -

LD_LIBRARY_PATH=$libdir "$prefix/text_to_wav" "$voice" "$prefix/hello.wav" "Hello, world"
[ "$(head -c 4 "$prefix/hello.wav")" = RIFF ]
[ "$(wc -c < "$prefix/hello.wav")" -gt 10000 ]
echo "text_to_wav built against $libdir and wrote $(wc -c < "$prefix/hello.wav") bytes"
