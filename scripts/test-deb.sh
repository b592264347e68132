#!/usr/bin/env bash
# Release check: installs the packages on a fresh Debian 12 and uses them as a new user would,
# and builds the example program against the installed library as a developer would.
#
#   scripts/test-deb.sh [PACKAGE.deb]      (as root; default: the one `make package` made;
#                                           libtellora1 and libtellora-dev are taken from its folder)
#
# The fresh system comes from scripts/fresh-debian.sh. Needs the network (Debian's mirrors) and
# a few minutes. Not part of `make check`.
set -euo pipefail

. "$(dirname "$0")/fresh-debian.sh"

deb=${1:-}
if [ -z "$deb" ]; then
  deb=$(ls -t "$here"/build-package/tellora_*.deb 2>/dev/null | head -n 1 || true)
  [ -n "$deb" ] || fail "no package: run make package first, or name a .deb"
fi
[ -f "$deb" ] || fail "no such file: $deb"
version=$(sed -n 's/^project(Tellora VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

debs=("$deb")
for name in libtellora1 libtellora-dev; do
  found=$(ls -t "$(dirname "$deb")/${name}_${version}_"*.deb 2>/dev/null | head -n 1 || true)
  [ -n "$found" ] || fail "no ${name}_${version} package beside $(basename "$deb")"
  debs+=("$found")
done

fresh_debian
user_dir=/home/ada/letters  # an empty folder of her home, far from any source tree
packages=""
for d in "${debs[@]}"; do
  cp "$d" "$root/tmp/"
  packages+=" /tmp/$(basename "$d")"
done

step "Installing$packages with their dependencies"
in_root "apt-get update -qq && apt-get install -y --no-install-recommends $packages"
in_root "command -v tellora && command -v tellora-gui"
in_root "install -d -o ada -g ada /home/ada/letters"

step "Installed files"
in_root 'dpkg -L tellora | while read -r f; do [ -d "$f" ] || echo "$f"; done'
for f in /usr/bin/tellora /usr/bin/tellora-gui /usr/share/applications/tellora.desktop \
         /usr/share/icons/hicolor/scalable/apps/tellora.svg \
         /usr/share/icons/hicolor/32x32/apps/tellora.png \
         /usr/share/man/man1/tellora.1 /usr/share/man/man1/tellora-gui.1 \
         /usr/share/doc/tellora/user-guide.html \
         /usr/share/doc/tellora/copyright \
         /usr/share/tellora/phonemes/PA1.wav \
         /usr/lib/x86_64-linux-gnu/tellora/tellora-sdl-output.so \
         /usr/lib/x86_64-linux-gnu/libtellora.so.1 /usr/include/tellora/tellora.hpp \
         /usr/lib/x86_64-linux-gnu/pkgconfig/tellora.pc \
         /usr/lib/speech-dispatcher-modules/sd_tellora /etc/speech-dispatcher/modules/tellora.conf; do
  [ -f "$root$f" ] || fail "$f is not installed"
done
voices=$(ls "$root/usr/share/tellora/phonemes" | grep -ci '\.wav$' || true)
[ "$voices" -eq 64 ] || fail "the voice has $voices sample files, not 64"

step "tellora --version"
shown=$(as_user "tellora --version")
echo "$shown"
[ "$shown" = "tellora $version" ] || fail "tellora --version says '$shown', the project is $version"
# The window's texts are stored as UTF-16.
python3 -c 'import sys; sys.exit(("Version " + sys.argv[1]).encode("utf-16-le") not in open(sys.argv[2], "rb").read())' \
  "$version" "$root/usr/bin/tellora-gui" || fail "the About box of tellora-gui does not carry version $version"

step "tellora-gui --version, and without a display one line and status 1"
shown=$(as_user "tellora-gui --version")
echo "$shown"
[ "$shown" = "tellora-gui $version" ] || fail "tellora-gui --version says '$shown', the project is $version"
shown=$(as_user 'env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM tellora-gui 2>&1 && echo "status 0" || echo "status $?"')
echo "$shown"
[ "$(wc -l <<<"$shown")" -eq 2 ] && [ "$(tail -n 1 <<<"$shown")" = "status 1" ] ||
  fail "tellora-gui without a display did not end with one line and status 1"

step "tellora hex hello"
codes=$(as_user "tellora hex hello")
echo "$codes"
[[ $codes =~ ^(0x[0-9A-F]{2},\ )+$ ]] || fail "tellora hex printed no codes"

step "tellora wav -o x.wav hello (in /home/ada/letters)"
as_user "tellora wav -o x.wav hello && ls -l x.wav"
wav=$root/home/ada/letters/x.wav
[ "$(head -c 4 "$wav")" = RIFF ] || fail "x.wav is not a WAV file"
[ "$(stat -c %s "$wav")" -gt 4000 ] || fail "x.wav holds no speech"

step "tellora say hello (SDL's dummy driver), and tellora hex without SDL"
as_user "SDL_AUDIODRIVER=dummy tellora say hello"
as_user "LD_DEBUG=files tellora hex hello 2>&1 >/dev/null | grep -E 'libSDL2|libQt6' && exit 1 || true"

step "spd-say -o tellora -w: speech-dispatcher finds the module and speaks with it"
in_root "dpkg-query -W -f='\${Conffiles}' tellora | grep -q /etc/speech-dispatcher/modules/tellora.conf" \
  || fail "tellora.conf is not a configuration file of the package"
in_root "apt-get install -y -qq --no-install-recommends speech-dispatcher >/dev/null"
# spd-say starts speech-dispatcher for ada, which starts the module with spd-say's environment:
# SDL's disk driver takes the sound.
as_user 'export XDG_RUNTIME_DIR=$(mktemp -d) SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$HOME/speechd.raw
  spd-say -o tellora -L
  spd-say -o tellora -w "Hello from Tellora"
  kill "$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid")"'
sounding=$(tr -d '\000' <"$root/home/ada/speechd.raw" | wc -c)
echo "speech-dispatcher played $sounding bytes of sound through sd_tellora"
[ "$sounding" -gt 10000 ] || fail "no speech came through speech-dispatcher"

step "man tellora"
in_root "apt-get install -y -qq --no-install-recommends man-db >/dev/null"
as_user "MANWIDTH=80 man tellora 2>&1 | head -n 8"

step "The example builds against libtellora-dev with pkg-config alone, and speaks"
in_root "apt-get install -y -qq --no-install-recommends g++ pkg-config >/dev/null"
cp "$here/examples/text_to_wav.cpp" "$root/home/ada/letters/"
as_user 'c++ -std=c++20 text_to_wav.cpp $(pkg-config --cflags --libs tellora) -o text_to_wav &&
  ./text_to_wav /usr/share/tellora/phonemes hello.wav "Hello, world" && ls -l hello.wav'
[ "$(head -c 4 "$root/home/ada/letters/hello.wav")" = RIFF ] || fail "the example wrote no WAV file"

step "tellora-gui starts, and ends on SIGTERM as a logout would end it"
as_user 'set +e
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy tellora-gui & pid=$!
  sleep 3
  if ! kill -0 $pid 2>/dev/null; then wait $pid; echo "tellora-gui ended by itself with status $?"; exit 1; fi
  echo "tellora-gui is running after 3 seconds"
  kill -TERM $pid
  for i in 1 2 3 4 5; do sleep 1; kill -0 $pid 2>/dev/null || exit 0; done
  kill -KILL $pid
  echo "tellora-gui was still running 5 seconds after SIGTERM"; exit 1' || fail "tellora-gui"

step "All checks passed:$packages on $(cat "$root/etc/debian_version")"
