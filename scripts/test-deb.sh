#!/usr/bin/env bash
# Release check: installs the .deb on a fresh Debian 12 and uses it as a new user would.
#
#   scripts/test-deb.sh [PACKAGE.deb]      (as root; default: the one `make package` made)
#
# The fresh system is a minimal bookworm root made once by debootstrap and kept in
# $TELLORA_DEB_ROOT (default /var/tmp/tellora-deb-root); each run works on a throw-away copy of
# it, so every run starts from the same clean system. Needs the network (Debian's mirrors) and
# a few minutes. Not part of `make check`.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
base=${TELLORA_DEB_ROOT:-/var/tmp/tellora-deb-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap, chroot and mount need it)"

deb=${1:-}
if [ -z "$deb" ]; then
  deb=$(ls -t "$here"/build-package/tellora_*.deb 2>/dev/null | head -n 1 || true)
  [ -n "$deb" ] || fail "no package: run make package first, or name a .deb"
fi
[ -f "$deb" ] || fail "no such file: $deb"
version=$(sed -n 's/^project(Tellora VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

# The clean system, made once. A marker shows that it was finished, not cut short.
if [ ! -f "$base/.tellora-fresh-bookworm" ]; then
  step "Making a minimal Debian 12 in $base (once; several minutes)"
  command -v debootstrap >/dev/null || apt-get install -y debootstrap
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror"
  cat >"$base/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
  rm -f "$base"/var/cache/apt/archives/*.deb
  touch "$base/.tellora-fresh-bookworm"
fi

work=$(mktemp -d /var/tmp/tellora-deb-test.XXXXXX)
root=$work/root
cleanup() {
  for m in "$root/dev/pts" "$root/dev" "$root/proc"; do
    mountpoint -q "$m" && umount -l "$m"
  done
  rm -rf "$work"
}
trap cleanup EXIT

step "Copying the clean system to $root"
cp -a "$base" "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")

# in_root CMD: a command as root in the fresh system.
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 /bin/bash -euo pipefail -c "$1"; }
# as_user CMD: a command as a new user in an empty folder of their home, far from any source tree.
as_user() { chroot --userspec=ada:ada "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/ada \
  LC_ALL=C.UTF-8 /bin/bash -euo pipefail -c "cd /home/ada/letters && $1"; }

step "Installing $(basename "$deb") ($(stat -c %s "$deb") bytes) with its dependencies"
in_root "apt-get update -qq && apt-get install -y --no-install-recommends $package"
in_root "command -v tellora && command -v tellora-gui"
in_root "useradd --create-home ada && install -d -o ada -g ada /home/ada/letters"

step "Installed files"
in_root 'dpkg -L tellora | while read -r f; do [ -d "$f" ] || echo "$f"; done'
for f in /usr/bin/tellora /usr/bin/tellora-gui /usr/share/applications/tellora.desktop \
         /usr/share/icons/hicolor/scalable/apps/tellora.svg \
         /usr/share/icons/hicolor/32x32/apps/tellora.png \
         /usr/share/man/man1/tellora.1 /usr/share/doc/tellora/user-guide.html \
         /usr/share/doc/tellora/copyright \
         /usr/share/tellora/phonemes/PA1.wav; do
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

step "tellora hex hello"
codes=$(as_user "tellora hex hello")
echo "$codes"
[[ $codes =~ ^(0x[0-9A-F]{2},\ )+$ ]] || fail "tellora hex printed no codes"

step "tellora wav -o x.wav hello (in /home/ada/letters)"
as_user "tellora wav -o x.wav hello && ls -l x.wav"
wav=$root/home/ada/letters/x.wav
[ "$(head -c 4 "$wav")" = RIFF ] || fail "x.wav is not a WAV file"
[ "$(stat -c %s "$wav")" -gt 4000 ] || fail "x.wav holds no speech"

step "man tellora"
in_root "apt-get install -y -qq --no-install-recommends man-db >/dev/null"
as_user "MANWIDTH=80 man tellora 2>&1 | head -n 8"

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

step "All checks passed: $(basename "$deb"), $(stat -c %s "$deb") bytes, on $(cat "$root/etc/debian_version")"
