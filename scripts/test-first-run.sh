#!/usr/bin/env bash
# Release check: the two commands at the top of the README, run as a new user would run them on a
# fresh Debian 12 that has no make and no compiler.
#
#   scripts/test-first-run.sh [REF]      (as root; default: HEAD)
#
# The checkout is `git archive REF`, unpacked in the home of a new user ada who may use sudo; the
# fresh system comes from scripts/fresh-debian.sh. The first command (the demo) must build,
# write hello.wav and say whether it played (the system has no sound device, so it says why
# not); the second (the tests) must pass. Needs the network (Debian's mirrors) and, on two
# cores, the better part of an hour. Not part of `make check`.
set -euo pipefail

. "$(dirname "$0")/fresh-debian.sh"

ref=${1:-HEAD}
readme=$(git -C "$here" show "$ref:README.md")
# The commands of the README's first block, comments left out.
mapfile -t commands < <(printf '%s\n' "$readme" |
  awk '/^## /{exit} /^    [^ #]/{sub(/^    /, ""); sub(/ *#.*/, ""); print}')
[ ${#commands[@]} -eq 2 ] || fail "the README opens with ${#commands[@]} commands, not 2: ${commands[*]}"

fresh_debian
step "A bare system: no make, no compiler"
in_root '! command -v make && ! command -v cc && ! command -v c++' || fail "the fresh system has build tools"
in_root "apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo >/dev/null"
echo 'ada ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/ada"

step "The checkout of $ref ($(git -C "$here" rev-parse --short "$ref")) in /home/ada/tellora"
git -C "$here" archive --prefix=tellora/ "$ref" | tar -x -C "$root/home/ada"
in_root "chown -R ada:ada /home/ada/tellora"
user_dir=/home/ada/tellora

step "${commands[0]}"
start=$SECONDS
as_user "${commands[0]}" 2>&1 | tee "$work/demo.log" || fail "${commands[0]}"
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
as_user "${commands[1]}" || fail "${commands[1]}"
check_seconds=$((SECONDS - start))

step "Both commands worked on $(cat "$root/etc/debian_version"): ${commands[0]} in $((demo_seconds / 60)) min $((demo_seconds % 60)) s, then ${commands[1]} in $((check_seconds / 60)) min $((check_seconds % 60)) s"
