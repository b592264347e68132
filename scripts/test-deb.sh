#!/usr/bin/env bash
# Release check: the Debian packages of `make package`, checked with lintian and for their
# contents, then installed on a fresh Debian 12 and used as a new user would, and purged.
#
#   scripts/test-deb.sh [FOLDER]      (as root; default: build-package, where make package puts them)
#
# The fresh system comes from scripts/fresh-debian.sh. Needs the network (Debian's mirrors) and
# a few minutes. Not part of `make check`.
set -euo pipefail

. "$(dirname "$0")/fresh-debian.sh"

folder=${1:-$here/build-package}
version=$(sed -n 's/^project(Tellora VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
packages=(tellora tellora-gui tellora-data libtellora2 libtellora-dev speech-dispatcher-tellora
          python3-tellora)
declare -A deb
for name in "${packages[@]}"; do
  found=$(ls "$folder/${name}_${version}_"*.deb 2>/dev/null | head -n 1 || true)
  [ -n "$found" ] || fail "no ${name}_${version} package in $folder: run make package first"
  deb[$name]=$found
done

step "lintian: no error and no warning"
command -v lintian >/dev/null || apt-get install -y -qq lintian >/dev/null
lintian --fail-on error,warning --display-level '>=info' "${deb[@]}" || fail "lintian"

step "Each package holds what it should, and nothing else"
# The 64 samples stand as PHONEMES; multiarch is the machine's.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# The headers are those of include/tellora, and version.h made from version.h.in.
headers=$( (cd "$here/include/tellora" && ls -- *.h *.hpp && echo version.h) |
  sed 's|^|libtellora-dev /usr/include/tellora/|')
expected() {
  { echo "$headers"; sed "s|MULTIARCH|$multiarch|"; } <<EOF | grep "^$1 " | cut -d' ' -f2 | sort
tellora /usr/bin/tellora
tellora /usr/lib/MULTIARCH/tellora/tellora-sdl-output.so
tellora /usr/share/bash-completion/completions/tellora
tellora /usr/share/doc-base/tellora.tellora-user-guide
tellora /usr/share/doc/tellora/about-box.png
tellora /usr/share/doc/tellora/allophones-window.png
tellora /usr/share/doc/tellora/changelog.gz
tellora /usr/share/doc/tellora/copyright
tellora /usr/share/doc/tellora/main-window.png
tellora /usr/share/doc/tellora/reader-window.png
tellora /usr/share/doc/tellora/user-guide.html
tellora /usr/share/man/man1/tellora.1.gz
tellora-gui /usr/bin/tellora-gui
tellora-gui /usr/share/applications/tellora.desktop
tellora-gui /usr/share/doc/tellora-gui/changelog.gz
tellora-gui /usr/share/doc/tellora-gui/copyright
tellora-gui /usr/share/icons/hicolor/32x32/apps/tellora.png
tellora-gui /usr/share/icons/hicolor/scalable/apps/tellora.svg
tellora-gui /usr/share/man/man1/tellora-gui.1.gz
tellora-gui /usr/share/metainfo/org.tellora.tellora.metainfo.xml
tellora-data /usr/share/doc/tellora-data/changelog.gz
tellora-data /usr/share/doc/tellora-data/copyright
tellora-data /usr/share/lintian/overrides/tellora-data
tellora-data /usr/share/tellora/cmudict.txt
tellora-data /usr/share/tellora/phonemes/PHONEMES
libtellora2 /usr/lib/MULTIARCH/libtellora.so.2
libtellora2 /usr/lib/MULTIARCH/libtellora.so.$version
libtellora2 /usr/share/doc/libtellora2/changelog.gz
libtellora2 /usr/share/doc/libtellora2/copyright
libtellora-dev /usr/lib/MULTIARCH/libtellora.so
libtellora-dev /usr/lib/MULTIARCH/pkgconfig/tellora.pc
libtellora-dev /usr/share/doc/libtellora-dev/changelog.gz
libtellora-dev /usr/share/doc/libtellora-dev/copyright
speech-dispatcher-tellora /etc/speech-dispatcher/modules/tellora.conf
speech-dispatcher-tellora /usr/lib/speech-dispatcher-modules/sd_tellora
speech-dispatcher-tellora /usr/share/doc/speech-dispatcher-tellora/changelog.gz
speech-dispatcher-tellora /usr/share/doc/speech-dispatcher-tellora/copyright
python3-tellora /usr/lib/python3/dist-packages/tellora/__init__.py
python3-tellora /usr/lib/python3/dist-packages/tellora/_library.py
python3-tellora /usr/share/doc/python3-tellora/changelog.gz
python3-tellora /usr/share/doc/python3-tellora/copyright
EOF
}
for name in "${packages[@]}"; do
  held=$(dpkg-deb -c "${deb[$name]}" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' |
    sed 's|^/usr/share/tellora/phonemes/[A-Z0-9]*\.wav$|/usr/share/tellora/phonemes/PHONEMES|' | sort -u)
  diff -u <(expected "$name") <(echo "$held") || fail "$name holds other files (- expected, + held)"
  printf '%-26s %9s bytes  %s\n' "$name" "$(stat -c %s "${deb[$name]}")" \
    "$(dpkg-deb -f "${deb[$name]}" Installed-Size) KiB installed"
done
samples=$(dpkg-deb -c "${deb[tellora-data]}" | grep -c '/phonemes/[A-Z0-9]*\.wav$' || true)
[ "$samples" -eq 64 ] || fail "tellora-data holds $samples samples, not 64"

fresh_debian
user_dir=/home/ada/letters  # an empty folder of her home, far from any source tree
mkdir -p "$root/tmp/debs"
cp "${deb[@]}" "$root/tmp/debs/"
in_root "apt-get update -qq && install -d -o ada -g ada /home/ada/letters"
at() { echo "/tmp/debs/$(basename "${deb[$1]}")"; }

step "The command alone: apt-get install --no-install-recommends tellora"
in_root "apt-get install -y --no-install-recommends $(at tellora) $(at tellora-data) |
  grep -E '^([0-9]+ upgraded|Need to get|After this operation)'"
qt=$(in_root "dpkg-query -W -f='\${db:Status-Abbrev} \${Package}\n' 'libqt6*' 2>/dev/null | grep '^ii' || true")
[ -z "$qt" ] || fail "installing tellora brought Qt: $qt"
echo "no libqt6 package installed"
shown=$(as_user "tellora --version")
echo "$shown"
[ "$shown" = "tellora $version" ] || fail "tellora --version says '$shown', the project is $version"
codes=$(as_user "tellora hex hello")
echo "$codes"
[[ $codes =~ ^(0x[0-9A-F]{2},\ )+$ ]] || fail "tellora hex printed no codes"
as_user "tellora wav -o x.wav hello && ls -l x.wav"
wav=$root/home/ada/letters/x.wav
[ "$(head -c 4 "$wav")" = RIFF ] && [ "$(stat -c %s "$wav")" -gt 4000 ] || fail "x.wav holds no speech"
as_user "SDL_AUDIODRIVER=dummy tellora say hello"
as_user "LD_DEBUG=files tellora hex hello 2>&1 >/dev/null | grep -E 'libSDL2|libQt6' && exit 1 || true"

step "The rest: tellora-gui, libtellora2, libtellora-dev, speech-dispatcher-tellora, python3-tellora"
in_root "apt-get install -y -qq --no-install-recommends $(at tellora-gui) $(at libtellora2) \
  $(at libtellora-dev) $(at speech-dispatcher-tellora) $(at python3-tellora) >/dev/null"
in_root "dpkg-query -W -f='\${Conffiles}' speech-dispatcher-tellora | grep -q /etc/speech-dispatcher/modules/tellora.conf" \
  || fail "tellora.conf is not a configuration file of its package"

step "tellora-gui --version, without a display one line and status 1, and offscreen until SIGTERM"
shown=$(as_user "tellora-gui --version")
echo "$shown"
[ "$shown" = "tellora-gui $version" ] || fail "tellora-gui --version says '$shown', the project is $version"
shown=$(as_user 'env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM tellora-gui 2>&1 && echo "status 0" || echo "status $?"')
[ "$(wc -l <<<"$shown")" -eq 2 ] && [ "$(tail -n 1 <<<"$shown")" = "status 1" ] ||
  fail "tellora-gui without a display did not end with one line and status 1: $shown"
as_user 'set +e
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy tellora-gui & pid=$!
  sleep 3
  if ! kill -0 $pid 2>/dev/null; then wait $pid; echo "tellora-gui ended by itself with status $?"; exit 1; fi
  kill -TERM $pid
  for i in 1 2 3 4 5; do sleep 1; kill -0 $pid 2>/dev/null || { echo "ran 3 s, ended on SIGTERM"; exit 0; }; done
  kill -KILL $pid; echo "tellora-gui was still running 5 seconds after SIGTERM"; exit 1' || fail "tellora-gui"

step "spd-say -o tellora -w: speech-dispatcher finds the module and speaks with it"
# spd-say starts speech-dispatcher for ada, which starts the module with spd-say's environment:
# SDL's disk driver takes the sound.
as_user 'export XDG_RUNTIME_DIR=$(mktemp -d) SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$HOME/speechd.raw
  spd-say -o tellora -L
  spd-say -o tellora -w "Hello from Tellora"
  kill "$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid")"'
sounding=$(tr -d '\000' <"$root/home/ada/speechd.raw" | wc -c)
echo "speech-dispatcher played $sounding bytes of sound through sd_tellora"
[ "$sounding" -gt 10000 ] || fail "no speech came through speech-dispatcher"

step "python3 -c 'import tellora': the codes of the command, and the installed voice found"
as_user 'python3 -c "
import subprocess, tellora
assert tellora.hex(\"hello\") + \"\n\" == subprocess.run([\"tellora\", \"hex\", \"hello\"], capture_output=True, text=True).stdout
voice = tellora.Voice()
assert voice.failures == [], voice.failures
tellora.save_wav(\"python.wav\", \"Hello from Python\", voice=\"smooth\")
print(tellora.version(), tellora.names(\"hello\"), len(voice.pcm(\"hello\")), \"bytes of speech\")
"'
[ "$(head -c 4 "$root/home/ada/letters/python.wav")" = RIFF ] || fail "python3 wrote no WAV file"

step "The example builds against libtellora-dev with pkg-config alone, and speaks"
in_root "apt-get install -y -qq --no-install-recommends g++ pkg-config man-db >/dev/null"
cp "$here/examples/text_to_wav.cpp" "$root/home/ada/letters/"
as_user 'c++ -std=c++20 text_to_wav.cpp $(pkg-config --cflags --libs tellora) -o text_to_wav &&
  ./text_to_wav /usr/share/tellora/phonemes hello.wav "Hello, world" && ls -l hello.wav'
[ "$(head -c 4 "$root/home/ada/letters/hello.wav")" = RIFF ] || fail "the example wrote no WAV file"

step "man tellora"
as_user "MANWIDTH=80 man tellora 2>&1 | head -n 8"

step "apt-get purge: nothing of Tellora is left"
in_root "apt-get purge -y -qq ${packages[*]} >/dev/null"
left=$(in_root "dpkg -l | grep -E 'tellora' || true; find / -xdev \\( -path /home -o -path /tmp -o -path /proc \\) -prune -o -name '*tellora*' ! -name .tellora-fresh-bookworm -print")
[ -z "$left" ] || fail "left behind after the purge: $left"
echo "no package and no file of Tellora left"

step "All checks passed: ${packages[*]} $version on Debian $(cat "$root/etc/debian_version")"
