#!/usr/bin/env bash
# Release check: the two commands at the top of the README, run as a new user would run them on a
# fresh Debian 12 that has no make and no compiler; then `make package`, and the packages
# installed, tried and purged.
#
#   scripts/test-first-run.sh [REF]      (as root; default: HEAD)
#
# The checkout is `git archive REF`, unpacked in the home of a new user ada, an ordinary user in
# the sudo group with a password; the fresh system comes from scripts/fresh-debian.sh. She types
# each command in a terminal, and her password where sudo asks for it. The first command (the
# demo) must build, write hello.wav and say whether it played (the system has no sound device,
# so it says why not); the second (the tests) must pass. Then she makes the packages, installs
# them with sudo apt-get, tries them and purges them, which must leave the system as it was.
# Needs the network (Debian's mirrors) and, on two cores, the better part of an hour. Not part
# of `make check`.
set -euo pipefail

. "$(dirname "$0")/fresh-debian.sh"

ref=${1:-HEAD}
readme=$(git -C "$here" show "$ref:README.md")
# The commands of the README's first block of commands, comments left out.
mapfile -t commands < <(printf '%s\n' "$readme" |
  awk '/^    [^ #]/{sub(/^    /, ""); sub(/ *#.*/, ""); print; found=1; next}
       found && NF && !/^    /{exit}')
[ ${#commands[@]} -eq 2 ] || fail "the README opens with ${#commands[@]} commands, not 2: ${commands[*]}"

fresh_debian
step "A bare system: no make, no compiler"
in_root '! command -v make && ! command -v cc && ! command -v c++' || fail "the fresh system has build tools"
in_root "apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo >/dev/null"
in_root "echo 'ada:$password' | chpasswd && usermod -a -G sudo ada"

step "The checkout of $ref ($(git -C "$here" rev-parse --short "$ref")) in /home/ada/tellora"
git -C "$here" archive --prefix=tellora/ "$ref" | tar -x -C "$root/home/ada"
in_root "chown -R ada:ada /home/ada/tellora"
user_dir=/home/ada/tellora

step "${commands[0]}"
start=$SECONDS
as_user_typing "${commands[0]}" 2>&1 | tee "$work/demo.log" || fail "${commands[0]}"
demo_seconds=$((SECONDS - start))
grep -Eq '^(0x[0-9A-F]{2}, )+$' "$work/demo.log" || fail "the demo printed no codes"
grep -q '^Wrote hello.wav' "$work/demo.log" || fail "the demo did not say what it wrote"
wav=$root$user_dir/hello.wav
[ "$(head -c 4 "$wav")" = RIFF ] || fail "hello.wav is not a WAV file"
[ "$(stat -c %s "$wav")" -gt 4000 ] || fail "hello.wav holds no speech"
grep -Eq '^(Played it|Not played: .+)' "$work/demo.log" || fail "the demo did not say whether it played"
! grep -Eq 'Entering directory|^\[ *[0-9]+%\]' "$work/demo.log" || fail "the demo showed the build's messages"

step "${commands[1]}"
start=$SECONDS
as_user_typing "${commands[1]}" || fail "${commands[1]}"
check_seconds=$((SECONDS - start))

step "make package, then sudo apt-get install ./build-package/*.deb"
start=$SECONDS
as_user_typing "make package" || fail "make package"
package_seconds=$((SECONDS - start))
# What the system holds before the packages, to compare with what the purge leaves.
snapshot() {
  in_root "find / -xdev \\( -path /home -o -path /tmp -o -path /proc -o -path /dev -o -path /run \\
    -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \\) -prune \\
    -o -print | sort"
}
snapshot >"$work/before"
names="tellora tellora-gui tellora-data libtellora2 libtellora-dev speech-dispatcher-tellora python3-tellora"
debs=$(for name in $names; do printf './build-package/%s_*.deb ' "$name"; done)
as_user_typing "sudo apt-get install -y --no-install-recommends $debs" || fail "installing the packages"
as_user_typing "cd /tmp && tellora hex hello && tellora-gui --version &&
  python3 -c 'import tellora; print(tellora.names(\"hello\"), tellora.Voice().failures)' &&
  tellora wav -o /tmp/x.wav hello && ls -l /tmp/x.wav" || fail "the installed programs"
as_user_typing "sudo apt-get purge -y $names && sudo apt-get autoremove --purge -y" ||
  fail "purging the packages"
snapshot >"$work/after"
diff -u "$work/before" "$work/after" || fail "the purge left the system otherwise than it was (- before, + after)"
echo "the purge left the system as it was before the packages"

step "All passed on $(cat "$root/etc/debian_version"): ${commands[0]} in $((demo_seconds / 60)) min $((demo_seconds % 60)) s, ${commands[1]} in $((check_seconds / 60)) min $((check_seconds % 60)) s, make package in $((package_seconds / 60)) min $((package_seconds % 60)) s"
