#!/usr/bin/env bash
# Release check: the Debian packages build on a fresh Debian 12 that has nothing but
# build-essential and the Build-Depends of debian/control, as a Debian build daemon builds them.
#
#   scripts/test-deb-build.sh [REF]      (as root; default: HEAD)
#
# The checkout is `git archive REF`; the fresh system comes from scripts/fresh-debian.sh. The
# build runs as the ordinary user ada (Rules-Requires-Root: no) and must make every package of
# debian/control. Needs the network (Debian's mirrors) and some minutes. Not part of `make check`.
set -euo pipefail

. "$(dirname "$0")/fresh-debian.sh"

ref=${1:-HEAD}
fresh_debian
step "The checkout of $ref ($(git -C "$here" rev-parse --short "$ref")) in /home/ada/tellora"
git -C "$here" archive --prefix=tellora/ "$ref" | tar -x -C "$root/home/ada"
in_root "chown -R ada:ada /home/ada/tellora"

step "build-essential and the Build-Depends alone"
in_root "apt-get update -qq && apt-get install -y -qq --no-install-recommends build-essential >/dev/null &&
  apt-get build-dep -y -qq --no-install-recommends /home/ada/tellora >/dev/null"
in_root "dpkg-query -W 'libgtest-dev' 2>/dev/null | grep -q . && exit 1 || true" ||
  fail "GoogleTest came with the Build-Depends"

step "dpkg-buildpackage -b as ada"
start=$SECONDS
user_dir=/home/ada/tellora
as_user "dpkg-buildpackage -b -us -uc -j$(nproc) >../build.log 2>&1 || { tail -n 40 ../build.log; exit 1; }"
made=$(cd "$root/home/ada" && ls ./*.deb | grep -v dbgsym | sed 's|^\./||; s|_.*||' | sort | tr '\n' ' ')
echo "made: $made"
listed=$(sed -n 's/^Package: //p' "$root/home/ada/tellora/debian/control" | sort | tr '\n' ' ')
[ "$made" = "$listed" ] || fail "the packages made are not those of debian/control: $listed"
step "The packages of debian/control built from the Build-Depends alone in $((SECONDS - start)) s"
